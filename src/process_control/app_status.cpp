// Stopping, starting and restarting the manager on the caller's request.
#include "frame/manager_control.h"
#include "manager_link/manager_window.h"
#include "process_control/manager_steps.h"
#include "tdapi.h"

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the exports call the one instance
DWORD ManagerControl::SetAppStatus(DWORD request, DWORD flags) {
  switch (request) {
    case TD_APP_STOP: return process_control::StopManager();
    case TD_APP_START: return process_control::StartManager(flags);
    case TD_APP_RESTART: return process_control::RestartManager(flags);
    default: return TDERR_BAD_APP_STATUS;
  }
}

namespace process_control {

using manager_link::Delivery;

// A quit request that finds the window gone leaves the exit wait to tell whether the manager
// has stopped; one that the system does not deliver to a window that is still there (User
// Interface Privilege Isolation) leaves nothing to wait for.
DWORD StopManager() {
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr) {
    manager_link::SendResult quit = manager_link::SendManagerRequest(window, manager_names::kQuit);
    if (quit.delivery == Delivery::kBlocked ||
        (quit.delivery == Delivery::kReplied && quit.reply != manager_names::kAcknowledged)) {
      return TDERR_STOP_FAILED;
    }
  }
  return WaitForManagerExit() ? TD_OK : TDERR_STOP_FAILED;
}

DWORD StartManager(DWORD flags) {
  if (manager_link::FindManagerWindow() != nullptr) return TD_OK;
  return LaunchManager(flags);
}

DWORD RestartManager(DWORD flags) {
  HWND window = manager_link::FindManagerWindow();
  // A restart goes by the window alone: whatever the manager answers, it has to be gone. A
  // manager that never got the request is not waited for.
  if (window != nullptr &&
      manager_link::SendManagerRequest(window, manager_names::kQuit).delivery ==
          Delivery::kBlocked) {
    return TDERR_STOP_FAILED;
  }
  if (!WaitForManagerExit()) return TDERR_STOP_FAILED;
  return StartManager(flags);
}

}  // namespace process_control
