#include "settings/transport_settings.h"

#include "manager_link/manager_window.h"
#include "manager_names.h"
#include "settings/settings_store.h"
#include "tdapi.h"
#include "text/text_buffer.h"

namespace settings {
namespace {

using manager_link::Delivery;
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

// What one read of a transport's setting found. A value that is absent, or stored with a type
// the reader does not take, reads as the transport's fallback; a read that the registry refused
// (no access to the key, say) tells nothing about the setting.
struct Reading {
  DWORD status;
  bool refused;
};

// The number reader fails alike for a read the registry refused and for a value too long for
// it (a text of 16 bytes or more, binary data of more than 4), which reads as the fallback as
// any value of another type does. Asking for the value's size alone tells them apart: the
// registry refuses that as well, or tells the size.
bool ReadRefused(const char* section, const char* valueName) {
  DWORD size = 0;
  return ReadUserString(section, valueName, nullptr, &size, "") == kStoreFailed;
}

Reading Read(const char* section, const Transport& transport) {
  Reading reading = {transport.fallback, false};
  if (section != nullptr && ReadUserNumber(section, transport.value, &reading.status,
                                           transport.fallback) == kStoreFailed) {
    reading.refused = ReadRefused(section, transport.value);
  }
  return reading;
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

// A transport is on when its stored number is not zero, whatever the number: a stored 2 needs
// no switching on, and the manager's toggle would switch it off.
bool IsAsWanted(DWORD stored, DWORD wanted) { return (stored != 0) == (wanted != 0); }

// A setting is as wanted only when it was read: a refused read must not pass for the fallback,
// which may happen to be the status asked for.
bool ReadsAsWanted(const Reading& reading, DWORD wanted) {
  return !reading.refused && IsAsWanted(reading.status, wanted);
}

DWORD Confirm(const char* section, const Transport& transport, DWORD wanted) {
  return ReadsAsWanted(Read(section, transport), wanted) ? TD_OK : TDERR_NOT_CONFIRMED;
}

// A menu command or a reset that did not reach the manager, or that a manager taking no
// messages left unanswered for the hang limit: nothing is known to have been taken up.
bool NotTaken(Delivery delivery) {
  return delivery == Delivery::kBlocked || delivery == Delivery::kNoAnswer;
}

// A running manager switches the transport itself and stores the new value before the command
// returns; only without one does the library write the setting. A window that has gone by the
// time the command is sent leaves no manager to do it, so the library writes the setting (the
// same value again, should the manager have switched it before it went). A manager that the
// command does not reach, or that does not answer it, has not switched anything that the
// library knows of, and the library must not write in its place. The command toggles: sent to a
// setting that could not be read, it might switch the transport the wrong way, so it is not
// sent.
DWORD SwitchByMenu(const Transport& transport, DWORD wanted) {
  const char* section = transport.section;
  Reading before = Read(section, transport);
  if (ReadsAsWanted(before, wanted)) return TD_OK;
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr && before.refused) return TDERR_NOT_CONFIRMED;
  Delivery delivery = window != nullptr
                          ? manager_link::SendMenuCommand(window, transport.menuCommand)
                          : Delivery::kWindowGone;
  if (NotTaken(delivery)) return TDERR_NOT_CONFIRMED;
  if (delivery == Delivery::kWindowGone && !Write(section, transport, wanted)) {
    return TDERR_SETTING_WRITE;
  }
  return Confirm(section, transport, wanted);
}

// The library always writes the stored value itself; a running manager is then told to take it
// up. The reset looks the window up again. A manager that has gone since takes the stored state
// up when it starts; one that the reset does not reach, or that does not answer it, runs on
// without it. The reset sets nothing by itself, so a setting that could not be read before is
// written and reset as any other.
DWORD SwitchByReset(const char* section, const Transport& transport, DWORD wanted) {
  if (ReadsAsWanted(Read(section, transport), wanted)) return TD_OK;
  bool managerRan = manager_link::FindManagerWindow() != nullptr;
  if (!Write(section, transport, wanted)) return TDERR_SETTING_WRITE;
  if (managerRan && NotTaken(manager_link::RequestManager(manager_names::kResetComm).delivery)) {
    return TDERR_NOT_CONFIRMED;
  }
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
