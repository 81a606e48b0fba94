// Every name and number by which the library, its tools and its bench reach the sync manager:
// its settings in the registry (roots, sections, value names, types and defaults), its main
// window's class, the private request message with its request codes, the table of the
// transports with the menu commands that switch them, and the switches of its command line. Each
// is written here once; the library, the stand-in manager, tdctl and the bench take it from here.
#pragma once

#include <windows.h>

#include "tdapi.h"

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

// The USB transport's section, "Transports\TransportUSB", in the pieces it is assembled from.
constexpr char kTransportsSection[] = "Transports";
constexpr char kSectionSeparator[] = "\\";
constexpr char kTransportPrefix[] = "Transport";
constexpr char kUsbTransport[] = "USB";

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

// ---- The transports.

// Switched by the stored value alone, which a running manager takes up on a communications reset.
constexpr WPARAM kNoMenuCommand = 0;

// One transport: where its status is stored, what the manager assumes when nothing usable is
// stored there, and the menu command (WM_COMMAND wParam) by which a running manager toggles it,
// storing the new value before the send returns. A status is a number (REG_DWORD, or a decimal
// text), on when not zero.
struct Transport {
  DWORD type;           // TD_COMM_*, which is also the row's index
  const char* section;  // null: the USB section, assembled from its pieces above
  const char* value;
  DWORD fallback;
  WPARAM menuCommand;  // kNoMenuCommand for USB
};

constexpr Transport kTransports[] = {
    {TD_COMM_LOCAL, kManagerSection, "Local", 1, 0x8006},
    {TD_COMM_MODEM, kManagerSection, "Modem", 0, 0x8007},
    {TD_COMM_NETWORK, kManagerSection, "Network", 0, 0x800D},
    {TD_COMM_INFRARED, kManagerSection, "Ircomm", 0, 0x8010},
    {TD_COMM_USB, nullptr, "State", 0, kNoMenuCommand},
};
constexpr DWORD kTransportCount = sizeof kTransports / sizeof kTransports[0];

constexpr bool RowsByType() {
  for (DWORD type = 0; type < kTransportCount; ++type) {
    if (kTransports[type].type != type) return false;
  }
  return kTransportCount == TD_COMM_USB + 1;
}
static_assert(RowsByType(), "one row per transport type, in the order of the types");

// ---- How long a stop and a start wait for the manager's window.

// The window is looked for every kWaitPollMs. A manager that agrees to quit closes its window
// within about 6 s, so a stop gives up after kExitWaitMs; a new manager may be slow to show its
// window, so a start gives up after kStartWaitMs (about 2 minutes). A refusal ends a stop before
// its wait, which is how tdctl tells the two apart.
constexpr DWORD kWaitPollMs = 100;
constexpr DWORD kExitWaitMs = 61 * kWaitPollMs;
constexpr DWORD kStartWaitMs = 1201 * kWaitPollMs;

// ---- One start at a time.

// The processes of one desktop session that start the manager take turns at a named mutex of
// that session, so that a second caller finds the window of the first one's manager instead of
// launching another: its name is kStartLockNamespace, the window class and kStartLockSuffix.
constexpr char kStartLockNamespace[] = "Local\\";
constexpr char kStartLockSuffix[] = ".start";

// ---- The command line.

// One switch of the manager's command line and the launch flag that asks for it.
struct LaunchSwitch {
  DWORD flag;        // TD_LAUNCH_*
  DWORD unlessFlag;  // a flag that takes this switch's place when both are set; 0 for none
  const char* text;  // as appended to the command line, with its leading space
};

// In the order the manager expects them: " -c" before " -ic".
constexpr LaunchSwitch kLaunchSwitches[] = {
    {TD_LAUNCH_D, 0, " -d"},   {TD_LAUNCH_R, TD_LAUNCH_D, " -r"}, {TD_LAUNCH_V, 0, " -v"},
    {TD_LAUNCH_L1, 0, " -l1"}, {TD_LAUNCH_L2, 0, " -l2"},         {TD_LAUNCH_C, 0, " -c"},
    {TD_LAUNCH_IC, 0, " -ic"},
};

}  // namespace manager_names
