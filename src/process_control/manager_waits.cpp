// The exit and start waits: the manager is running exactly while its window exists, so both
// watch for the window, bounded, on the caller's thread.
#include "process_control/manager_waits.h"

#include "process_control/wait_platform.h"

namespace {

constexpr DWORD kPollIntervalMs = 100;
// A manager that agrees to quit closes its window within about 6 s.
constexpr int kExitWaitPauses = 61;
// A new manager may be slow to show its window; about 2 minutes bound the caller's wait.
constexpr int kStartWaitPauses = 1201;

// Looks for the window until its presence is as wanted. The last pause ends the wait without
// another look, so a wait of maxPauses pauses makes maxPauses looks.
bool WatchManagerWindow(bool wantPresent, int maxPauses) {
  const process_control::WaitPlatform& platform = process_control::ActiveWaitPlatform();
  if ((platform.findManagerWindow() != nullptr) == wantPresent) return true;
  for (int pauses = 1;; ++pauses) {
    platform.pause(kPollIntervalMs);
    if (pauses == maxPauses) return false;
    if ((platform.findManagerWindow() != nullptr) == wantPresent) return true;
  }
}

}  // namespace

namespace process_control {

bool WaitForManagerExit() { return WatchManagerWindow(false, kExitWaitPauses); }

bool WaitForManagerStart() { return WatchManagerWindow(true, kStartWaitPauses); }

}  // namespace process_control
