// The steps of stopping, starting and restarting the manager, each returning a result code of
// tdapi.h; ManagerControl::SetAppStatus picks one by the caller's request.
#pragma once

#include <windows.h>

namespace process_control {

// Asks a running manager to quit and waits until its window has gone.
DWORD StopManager();
// Launches the manager unless it is running already.
DWORD StartManager(DWORD flags);
// Asks a running manager to quit, whatever it answers, waits until it has gone, then starts it.
DWORD RestartManager(DWORD flags);
// Reads the manager's path, creates its process with the switches of flags, waits for it.
DWORD LaunchManager(DWORD flags);
// Bounded waits for the manager's window to go and to appear; false when they give up.
bool WaitForManagerExit();
bool WaitForManagerStart();

}  // namespace process_control
