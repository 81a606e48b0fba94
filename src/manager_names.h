// Every name and number by which the library, its tools and its bench reach the sync manager:
// its settings in the registry (roots, sections, value names, types and defaults), its main
// window's class, the private request message with its request codes, and the menu commands
// that switch a transport. Each is written here once; the library, the stand-in manager, tdctl
// and the bench take it from here.
#pragma once

#include <windows.h>

namespace manager_names {

// ---- Settings in the registry.

// The per-user settings root lies under HKEY_CURRENT_USER, the machine-wide one under
// HKEY_LOCAL_MACHINE. Each prefix ends in a backslash; a section follows it directly.
constexpr char kUserPrefix[] = "Software\\Elmstead Labs\\Orvin Vozuzed\\";
constexpr char kMachinePrefix[] = "Software\\Corvantide\\Vozuzed\\";

// The manager is a 32-bit program, so its machine-wide settings live in the 32-bit view of
// HKEY_LOCAL_MACHINE\Software (WOW6432Node on 64-bit Windows). A 64-bit program reaches them
// only by asking for that view; a 32-bit one sees it anyway, and the flag changes nothing there.
// The per-user settings are the same in both views.
constexpr REGSAM kMachineView = KEY_WOW64_32KEY;

// The manager's program path: a REG_SZ value of this section, per user first, then machine-wide.
constexpr char kCoreSection[] = "Core";
constexpr char kManagerPathValue[] = "TandrelPath";

// The section in which the manager keeps the four transports it switches by menu command.
constexpr char kManagerSection[] = "Tandrel Manager";

// The USB transport's section, "Transports\TransportUSB", in its pieces.
constexpr char kTransportsSection[] = "Transports";
constexpr char kSectionSeparator[] = "\\";
constexpr char kTransportPrefix[] = "Transport";
constexpr char kUsbTransport[] = "USB";

// A transport's status is a number (REG_DWORD, or a decimal text), on when not zero.
constexpr char kLocalValue[] = "Local";
constexpr char kModemValue[] = "Modem";
constexpr char kNetworkValue[] = "Network";
constexpr char kInfraredValue[] = "Ircomm";
constexpr char kUsbValue[] = "State";

// What the manager assumes when nothing usable is stored.
constexpr DWORD kLocalDefault = 1;
constexpr DWORD kModemDefault = 0;
constexpr DWORD kNetworkDefault = 0;
constexpr DWORD kInfraredDefault = 0;
constexpr DWORD kUsbDefault = 0;

// ---- The main window.

// The manager's main window is the top-level window of this class, whatever its title.
constexpr char kManagerWindowClass[] = "Wrenfield";

// Private request message: wParam holds a ManagerRequest, lParam its argument. A manager that
// acknowledges a request replies with the message number itself.
constexpr UINT kManagerRequestMessage = 0xBEC5;
constexpr LRESULT kAcknowledged = kManagerRequestMessage;

enum ManagerRequest : WPARAM {
  kCheckApiStatus = 0,
  kQuit = 1,
  kGetSyncStatus = 2,
  kResetComm = 3,
  kDisplayCustomDlg = 4,
  kDisplaySetupDlg = 5,
  kDisplayLog = 6,
  kDisplayFileLink = 7,
  kRefreshConduitInfo = 8,
};

// Menu commands (WM_COMMAND wParam) that toggle a transport; the manager stores the new value
// in kManagerSection before the send returns.
constexpr WPARAM kMenuLocal = 0x8006;
constexpr WPARAM kMenuModem = 0x8007;
constexpr WPARAM kMenuNetwork = 0x800D;
constexpr WPARAM kMenuInfrared = 0x8010;

// The four transports the manager switches by menu command, each with its value in
// kManagerSection and its default.
struct MenuTransport {
  WPARAM menuCommand;
  const char* value;
  DWORD fallback;
};

constexpr MenuTransport kMenuTransports[] = {
    {kMenuLocal, kLocalValue, kLocalDefault},
    {kMenuModem, kModemValue, kModemDefault},
    {kMenuNetwork, kNetworkValue, kNetworkDefault},
    {kMenuInfrared, kInfraredValue, kInfraredDefault},
};

}  // namespace manager_names
