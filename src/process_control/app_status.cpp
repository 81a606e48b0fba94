// Stopping, starting and restarting the manager on the caller's request.
#include "frame/manager_control.h"
#include "manager_link/manager_window.h"
#include "tdapi.h"

DWORD ManagerControl::SetAppStatus(DWORD request, DWORD flags) {
  switch (request) {
    case TD_APP_STOP:
      return Stop();
    case TD_APP_START:
      return Start(flags);
    case TD_APP_RESTART:
      return Restart(flags);
    default:
      return TDERR_BAD_APP_STATUS;
  }
}

DWORD ManagerControl::Stop() {
  HWND window = manager_link::FindManagerWindow();
  if (window != nullptr &&
      manager_link::SendManagerRequest(window, manager_names::kQuit) != manager_names::kAcknowledged) {
    return TDERR_STOP_FAILED;
  }
  return WaitForExit() ? TD_OK : TDERR_STOP_FAILED;
}

DWORD ManagerControl::Start(DWORD flags) {
  if (manager_link::FindManagerWindow() != nullptr) return TD_OK;
  return Launch(flags);
}

DWORD ManagerControl::Restart(DWORD flags) {
  HWND window = manager_link::FindManagerWindow();
  // A restart goes by the window alone: whatever the manager answers, it has to be gone.
  if (window != nullptr) manager_link::SendManagerRequest(window, manager_names::kQuit);
  if (!WaitForExit()) return TDERR_STOP_FAILED;
  return Start(flags);
}
