// What passes between the library and the sync manager's main window: the window class, the
// private request message with its request codes, and the transport menu commands.
#pragma once

#include <windows.h>

namespace manager_link {

// The manager's main window is the top-level window of this class, whatever its title.
constexpr char kManagerWindowClass[] = "Wrenfield";

// Private request message: wParam holds a ManagerRequest, lParam its argument. A manager that
// acknowledges a request replies with the message number itself.
constexpr UINT ManagerRequestMessage = 0xBEC5;
constexpr LRESULT kAcknowledged = ManagerRequestMessage;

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
// under its per-user settings before the send returns.
constexpr WPARAM kMenuLocal = 0x8006;
constexpr WPARAM kMenuModem = 0x8007;
constexpr WPARAM kMenuNetwork = 0x800D;
constexpr WPARAM kMenuIrcomm = 0x8010;

// Looks the manager's window up; null when the manager is not running. Never cached: the
// manager may come and go between any two calls.
HWND FindManagerWindow();

// Sends one request synchronously and returns the window procedure's reply. If the window has
// gone since the lookup, whatever the send returns is the reply.
LRESULT SendManagerRequest(HWND window, ManagerRequest request, LPARAM argument = 0);

// Sends a menu command synchronously (lParam 0); the reply carries no meaning.
void SendMenuCommand(HWND window, WPARAM command);

}  // namespace manager_link
