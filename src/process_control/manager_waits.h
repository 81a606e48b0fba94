// The bounded waits for the manager's window to go and to appear, on the caller's thread.
#pragma once

namespace process_control {

// False when the wait gave up with the window still there (about 6 s).
bool WaitForManagerExit();
// False when the wait gave up without a window (about 2 minutes).
bool WaitForManagerStart();

}  // namespace process_control
