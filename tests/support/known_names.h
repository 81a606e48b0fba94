// The tests' own copy of the manager's names and numbers: its settings in the registry, its
// window class, request message and codes, and its transport menu commands. Written out here
// apart from the library's, and used by every test, so that a wrong name in the library fails
// a test instead of being shared by it.
#pragma once

#include <windows.h>

namespace known {

// The settings roots: the per-user one under HKEY_CURRENT_USER, the machine-wide one under
// HKEY_LOCAL_MACHINE, each below the tree the tests remove as a whole.
constexpr char kUserTree[] = "Software\\Elmstead Labs";
constexpr char kUserRoot[] = "Software\\Elmstead Labs\\Orvin Vozuzed\\";
constexpr char kMachineTree[] = "Software\\Corvantide";
constexpr char kMachineRoot[] = "Software\\Corvantide\\Vozuzed\\";
// The manager is a 32-bit program: its machine-wide root lies in the 32-bit view of
// HKEY_LOCAL_MACHINE\Software, which a 64-bit program opens only by asking for it.
constexpr REGSAM kMachineView = KEY_WOW64_32KEY;

// Sections and values below a root.
constexpr char kCoreSection[] = "Core";
constexpr char kPathValue[] = "TandrelPath";
constexpr char kManagerSection[] = "Tandrel Manager";
constexpr char kTransportsSection[] = "Transports";
constexpr char kUsbSection[] = "Transports\\TransportUSB";
constexpr char kLocalValue[] = "Local";
constexpr char kModemValue[] = "Modem";
constexpr char kNetworkValue[] = "Network";
constexpr char kInfraredValue[] = "Ircomm";
constexpr char kUsbValue[] = "State";

// The manager's main window and its private request message.
constexpr char kManagerClass[] = "Wrenfield";
constexpr UINT kRequestMessage = 0xBEC5;
constexpr LRESULT kAcknowledged = 0xBEC5;

// How long a send waits for a manager that takes no messages, in milliseconds.
constexpr DWORD kHangLimitMs = 30000;

// The named mutex of the desktop session at which starts of the manager take turns.
constexpr char kStartLock[] = "Local\\Wrenfield.start";

// Request codes (wParam of kRequestMessage).
constexpr WPARAM kCheckApiStatus = 0;
constexpr WPARAM kQuit = 1;
constexpr WPARAM kGetSyncStatus = 2;
constexpr WPARAM kResetComm = 3;
constexpr WPARAM kDisplayCustomDlg = 4;
constexpr WPARAM kDisplaySetupDlg = 5;
constexpr WPARAM kDisplayLog = 6;
constexpr WPARAM kDisplayFileLink = 7;
constexpr WPARAM kRefreshConduitInfo = 8;

// Transport menu commands (WM_COMMAND wParam).
constexpr WPARAM kMenuLocal = 0x8006;
constexpr WPARAM kMenuModem = 0x8007;
constexpr WPARAM kMenuNetwork = 0x800D;
constexpr WPARAM kMenuInfrared = 0x8010;

// What the library's settings primitives report.
enum StoreCode : LONG {
  kStoreOk = 0,
  kStoreNullPointer = -1,
  kStoreBufferSize = -2,
  kStoreWrongType = -3,
  kStoreFailed = -5,
  kStoreBadValueName = -6,
  kStoreBadSection = -7,
};
// What the text class reports when the memory service refuses.
enum TextCode : int {
  kTextNoMemory = -501,  // no block, or the block cannot grow
  kTextNoLock = -502,    // a block whose address cannot be had
};

}  // namespace known
