// The platform calls that the stop and start waits make: a pause, the look for the manager's
// window and the clock that bounds them. They go through one constant table so that a test can
// count the pauses of a wait that would otherwise last two minutes, on a clock of its own; the
// library itself never replaces it.
#pragma once

#include <windows.h>

namespace process_control {

struct WaitCalls {
  // The system's pause lets messages sent to the caller's thread through while it lasts, and
  // their handling takes what time it takes. True when the pause's time ran out while it was
  // handling them (it then ends as soon as the handling in progress returns).
  bool (*pause)(DWORD milliseconds);
  HWND (*findManagerWindow)();
  // Milliseconds on a clock that wraps, as GetTickCount does; only differences count.
  DWORD (*tickCount)();
};

// The calls in use: the system's, unless a test has replaced them.
const WaitCalls& CurrentWaitCalls();

// The system's own calls, for a test's table to fall back on.
const WaitCalls& SystemWaitCalls();

// For tests only: puts calls in place (null restores the system's) and returns the table it
// replaces. Not safe against a wait running at the same time.
const WaitCalls* ReplaceWaitCalls(const WaitCalls* calls);

}  // namespace process_control
