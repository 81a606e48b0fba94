#include "process_control/app_status.h"

#include "manager_link/manager_window.h"
#include "process_control/manager_launch.h"
#include "process_control/manager_waits.h"
#include "tdapi.h"

namespace process_control {
namespace {

// Asks a running manager to quit and waits until its window has gone.
DWORD StopManager() {
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr && manager_link::SendManagerRequest(window, manager_names::kQuit) !=
                               manager_names::kAcknowledged) {
    return TDERR_STOP_FAILED;
  }
  return WaitForManagerExit() ? TD_OK : TDERR_STOP_FAILED;
}

// Launches the manager unless it is running already.
DWORD StartManager(DWORD flags) {
  if (manager_link::FindManagerWindow() != nullptr) return TD_OK;
  return LaunchManager(flags);
}

DWORD RestartManager(DWORD flags) {
  HWND window = manager_link::FindManagerWindow();
  // A restart goes by the window alone: whatever the manager answers, it has to be gone.
  if (window != nullptr) manager_link::SendManagerRequest(window, manager_names::kQuit);
  if (!WaitForManagerExit()) return TDERR_STOP_FAILED;
  return StartManager(flags);
}

}  // namespace

DWORD SetAppStatus(DWORD request, DWORD flags) {
  switch (request) {
    case TD_APP_STOP: return StopManager();
    case TD_APP_START: return StartManager(flags);
    case TD_APP_RESTART: return RestartManager(flags);
    default: return TDERR_BAD_APP_STATUS;
  }
}

}  // namespace process_control
