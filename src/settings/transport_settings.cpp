#include "settings/transport_settings.h"

#include "manager_link/manager_requests.h"
#include "manager_link/manager_window.h"
#include "manager_names.h"
#include "settings/settings_store.h"
#include "tdapi.h"
#include "text/text_buffer.h"

namespace settings {
namespace {

using manager_names::kNoMenuCommand;
using manager_names::Transport;

// The USB section is put together from its pieces.
using manager_names::kSectionSeparator;
using manager_names::kTransportPrefix;
using manager_names::kTransportsSection;
using manager_names::kUsbTransport;
constexpr int kUsbSectionLength = sizeof kTransportsSection - 1 + sizeof kSectionSeparator - 1 +
                                  sizeof kTransportPrefix - 1 + sizeof kUsbTransport - 1;

// Assembles the USB section in buffer. Null when that failed: the chained operations drop a
// memory failure, and a shorter name would be another key.
const char* UsbSection(TextBuffer* buffer) {
  buffer->AssignText(kTransportsSection)
      .Append(kSectionSeparator)
      .Append(kTransportPrefix)
      .Append(kUsbTransport);
  return buffer->Length() == kUsbSectionLength ? buffer->Text() : nullptr;
}

// The stored status; a read that fails for any reason gives the transport's fallback.
DWORD ReadStatus(const char* section, const Transport& transport) {
  DWORD status = transport.fallback;
  if (section != nullptr) ReadUserNumber(section, transport.value, &status, transport.fallback);
  return status;
}

bool Write(const char* section, const Transport& transport, DWORD status) {
  return section != nullptr && WriteUserNumber(section, transport.value, status) == kStoreOk;
}

DWORD Confirm(const char* section, const Transport& transport, DWORD wanted) {
  return ReadStatus(section, transport) == wanted ? TD_OK : TDERR_NOT_CONFIRMED;
}

// A running manager switches the transport itself and stores the new value before the command
// returns; only without one does the library write the setting.
DWORD SwitchByMenu(const Transport& transport, DWORD wanted) {
  const char* section = transport.section;
  if (ReadStatus(section, transport) == wanted) return TD_OK;
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr) {
    manager_link::SendMenuCommand(window, transport.menuCommand);
  } else if (!Write(section, transport, wanted)) {
    return TDERR_SETTING_WRITE;
  }
  return Confirm(section, transport, wanted);
}

// The library always writes the stored value itself; a running manager is then told to take it
// up (looked for again: it may have gone since).
DWORD SwitchByReset(const char* section, const Transport& transport, DWORD wanted) {
  if (ReadStatus(section, transport) == wanted) return TD_OK;
  bool managerRan = manager_link::FindManagerWindow() != nullptr;
  if (!Write(section, transport, wanted)) return TDERR_SETTING_WRITE;
  if (managerRan) manager_link::ResetComm();
  return Confirm(section, transport, wanted);
}

}  // namespace

// Only the USB row has no section of its own; the others take no text buffer (and so no memory).
DWORD ReadTransportStatus(DWORD type, DWORD* status) {
  const Transport& transport = manager_names::kTransports[type];
  if (transport.section != nullptr) {
    *status = ReadStatus(transport.section, transport);
  } else {
    TextBuffer buffer;
    *status = ReadStatus(UsbSection(&buffer), transport);
  }
  return TD_OK;
}

DWORD SwitchTransport(DWORD type, DWORD status) {
  const Transport& transport = manager_names::kTransports[type];
  if (transport.menuCommand != kNoMenuCommand) return SwitchByMenu(transport, status);
  TextBuffer buffer;
  return SwitchByReset(UsbSection(&buffer), transport, status);
}

}  // namespace settings
