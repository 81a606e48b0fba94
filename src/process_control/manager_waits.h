// The bounded waits for the manager's window to go and to appear, on the caller's thread.
#pragma once

#include <windows.h>

namespace process_control {

// False when the wait gave up with the window still there (about 6 s).
bool WaitForManagerExit();
// False when the wait gave up without a window (about 2 minutes), or when program (the process
// the start created; null: none) ended with an exit code other than 0 and no window is there.
bool WaitForManagerStart(HANDLE program);

}  // namespace process_control
