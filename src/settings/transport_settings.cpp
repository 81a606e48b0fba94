// The transports the manager listens on, and how each is read and switched: through the running
// manager when there is one, straight in the registry when there is none, and read back after.
#include "frame/manager_control.h"
#include "manager_link/manager_window.h"
#include "manager_names.h"
#include "settings/settings_store.h"
#include "tdapi.h"
#include "text/text_buffer.h"

namespace {

using manager_link::Delivery;
using manager_names::kManagerSection;
using manager_names::kMenuTransports;

// The USB section is put together from its pieces.
using manager_names::kSectionSeparator;
using manager_names::kTransportPrefix;
using manager_names::kTransportsSection;
using manager_names::kUsbTransport;
constexpr int kUsbSectionLength = sizeof kTransportsSection - 1 + sizeof kSectionSeparator - 1 +
                                  sizeof kTransportPrefix - 1 + sizeof kUsbTransport - 1;

struct Transport {
  const char* section;  // null: the USB section, assembled for each call
  const char* value;
  DWORD fallback;      // the status when nothing usable is stored
  WPARAM menuCommand;  // 0: switched in the registry, then taken up by a communications reset
};

// Indexed by transport type.
constexpr Transport kTransports[] = {
    {kManagerSection, kMenuTransports[TD_COMM_LOCAL].value, kMenuTransports[TD_COMM_LOCAL].fallback,
     kMenuTransports[TD_COMM_LOCAL].menuCommand},
    {kManagerSection, kMenuTransports[TD_COMM_MODEM].value, kMenuTransports[TD_COMM_MODEM].fallback,
     kMenuTransports[TD_COMM_MODEM].menuCommand},
    {kManagerSection, kMenuTransports[TD_COMM_NETWORK].value,
     kMenuTransports[TD_COMM_NETWORK].fallback, kMenuTransports[TD_COMM_NETWORK].menuCommand},
    {kManagerSection, kMenuTransports[TD_COMM_INFRARED].value,
     kMenuTransports[TD_COMM_INFRARED].fallback, kMenuTransports[TD_COMM_INFRARED].menuCommand},
    {nullptr, manager_names::kUsbValue, manager_names::kUsbDefault, 0},
};
static_assert(sizeof kTransports / sizeof kTransports[0] == TD_COMM_USB + 1,
              "one row per transport type");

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
  if (section != nullptr) {
    settings::ReadUserNumber(section, transport.value, &status, transport.fallback);
  }
  return status;
}

bool Write(const char* section, const Transport& transport, DWORD status) {
  return section != nullptr &&
         settings::WriteUserNumber(section, transport.value, status) == settings::kStoreOk;
}

// A transport is on when its stored number is not zero, whatever the number: a stored 2 needs
// no switching on, and the manager's toggle would switch it off.
bool IsAsWanted(DWORD stored, DWORD wanted) { return (stored != 0) == (wanted != 0); }

DWORD Confirm(const char* section, const Transport& transport, DWORD wanted) {
  return IsAsWanted(ReadStatus(section, transport), wanted) ? TD_OK : TDERR_NOT_CONFIRMED;
}

// A running manager switches the transport itself and stores the new value before the command
// returns; only without one does the library write the setting. A window that has gone by the
// time the command is sent leaves no manager to do it, so the library writes the setting (the
// same value again, should the manager have switched it before it went). A manager that the
// command does not reach has not switched anything, and the library must not write in its
// place.
DWORD SwitchByMenu(const Transport& transport, DWORD wanted) {
  if (IsAsWanted(ReadStatus(transport.section, transport), wanted)) return TD_OK;
  HWND window = manager_link::FindManagerWindow();
  Delivery delivery = window != nullptr
                          ? manager_link::SendMenuCommand(window, transport.menuCommand)
                          : Delivery::kWindowGone;
  if (delivery == Delivery::kBlocked) return TDERR_NOT_CONFIRMED;
  if (delivery == Delivery::kWindowGone && !Write(transport.section, transport, wanted)) {
    return TDERR_SETTING_WRITE;
  }
  return Confirm(transport.section, transport, wanted);
}

// The USB state is always written by the library; a running manager is then told to take it up.
DWORD SwitchUsb(const Transport& transport, DWORD wanted) {
  TextBuffer buffer;
  const char* section = UsbSection(&buffer);
  if (IsAsWanted(ReadStatus(section, transport), wanted)) return TD_OK;
  bool managerRan = manager_link::FindManagerWindow() != nullptr;
  if (!Write(section, transport, wanted)) return TDERR_SETTING_WRITE;
  // The reset looks the window up again. A manager that has gone since takes the stored state
  // up when it starts; one that the reset does not reach runs on without it.
  if (managerRan &&
      manager_link::RequestManager(manager_names::kResetComm).delivery == Delivery::kBlocked) {
    return TDERR_NOT_CONFIRMED;
  }
  return Confirm(section, transport, wanted);
}

}  // namespace

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the exports call the one instance
DWORD ManagerControl::GetCommStatus(DWORD type, DWORD* status) {
  const Transport& transport = kTransports[type];
  if (transport.section != nullptr) {
    *status = ReadStatus(transport.section, transport);
  } else {
    TextBuffer buffer;
    *status = ReadStatus(UsbSection(&buffer), transport);
  }
  return TD_OK;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the exports call the one instance
DWORD ManagerControl::SetCommStatus(DWORD type, DWORD status) {
  const Transport& transport = kTransports[type];
  return transport.menuCommand != 0 ? SwitchByMenu(transport, status)
                                    : SwitchUsb(transport, status);
}
