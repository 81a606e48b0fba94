#include "process_control/wait_platform.h"

#include "manager_link/manager_window.h"

namespace process_control {
namespace {

// A wrapper rather than Sleep itself: the import's address is no constant, and the table
// must be filled before any code of the library runs.
void SystemPause(DWORD milliseconds) { Sleep(milliseconds); }

HWND SystemFindManagerWindow() { return manager_link::FindManagerWindow(); }

constexpr WaitPlatform kSystemWaitPlatform = {SystemPause, SystemFindManagerWindow};

const WaitPlatform* g_waitPlatform = &kSystemWaitPlatform;

}  // namespace

const WaitPlatform& ActiveWaitPlatform() { return *g_waitPlatform; }

const WaitPlatform* ReplaceWaitPlatform(const WaitPlatform* platform) {
  const WaitPlatform* previous = g_waitPlatform;
  g_waitPlatform = platform != nullptr ? platform : &kSystemWaitPlatform;
  return previous;
}

}  // namespace process_control
