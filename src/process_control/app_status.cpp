#include "process_control/app_status.h"

#include "manager_link/manager_window.h"
#include "process_control/call_mark.h"
#include "process_control/manager_launch.h"
#include "process_control/manager_waits.h"
#include "process_control/start_lock.h"
#include "tdapi.h"

namespace process_control {
namespace {

using manager_link::Delivery;

// A quit request that the system did not deliver to a window that is still there (User
// Interface Privilege Isolation), or that a manager taking no messages left unanswered for the
// hang limit: the manager runs on and has not agreed to anything, so there is nothing to wait
// for.
bool QuitNotTaken(Delivery delivery) {
  return delivery == Delivery::kBlocked || delivery == Delivery::kNoAnswer;
}

// Asks a running manager to quit and waits until its window has gone. A quit request that
// finds the window gone leaves the exit wait to tell whether the manager has stopped.
DWORD StopManager() {
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr) {
    manager_link::SendResult quit = manager_link::SendManagerRequest(window, manager_names::kQuit);
    if (QuitNotTaken(quit.delivery) ||
        (quit.delivery == Delivery::kReplied && quit.reply != manager_names::kAcknowledged)) {
      return TDERR_STOP_FAILED;
    }
  }
  return WaitForManagerExit() ? TD_OK : TDERR_STOP_FAILED;
}

// Launches the manager unless it is running already. A manager that runs is found without
// the start lock; otherwise the lock makes a caller that comes second wait for the first one's
// start and then find its window.
DWORD StartManager(DWORD flags) {
  if (manager_link::FindManagerWindow() != nullptr) return TD_OK;
  StartLock lock;
  const bool ours = lock.Take();
  if (manager_link::FindManagerWindow() != nullptr) return TD_OK;
  if (!ours) return TDERR_LAUNCH_FAILED;
  return LaunchManager(flags);
}

DWORD RestartManager(DWORD flags) {
  HWND window = manager_link::FindManagerWindow();
  // A restart goes by the window alone: whatever the manager answers, it has to be gone. A
  // manager that never got or never answered the request is not waited for.
  if (window != nullptr &&
      QuitNotTaken(manager_link::SendManagerRequest(window, manager_names::kQuit).delivery)) {
    return TDERR_STOP_FAILED;
  }
  if (!WaitForManagerExit()) return TDERR_STOP_FAILED;
  return StartManager(flags);
}

}  // namespace

DWORD SetAppStatus(DWORD request, DWORD flags) {
  // A request made from the caller's own window procedure while this thread waits in a stop,
  // start or restart is refused as a request that cannot be carried out: nothing is done.
  const AppStatusCallMark mark;
  if (mark.Nested()) return TDERR_BAD_APP_STATUS;
  switch (request) {
    case TD_APP_STOP: return StopManager();
    case TD_APP_START: return StartManager(flags);
    case TD_APP_RESTART: return RestartManager(flags);
    default: return TDERR_BAD_APP_STATUS;
  }
}

}  // namespace process_control
