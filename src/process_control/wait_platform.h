// The platform calls that the stop and start waits make: a pause, the look for the manager's
// window, the clock that bounds them and the exit code of the program a start launched. They go
// through one constant table so that a test can count the pauses of a wait that would otherwise
// last two minutes, on a clock of its own; the library itself never replaces it.
#pragma once

#include <windows.h>

namespace process_control {

// How a pause ended.
enum class PauseEnd {
  kTimeUp,     // its time ran out
  kLate,       // its time ran out while it was handling sent messages
  kSignalled,  // the object it watched was signalled (a mutex is then owned)
  kAbandoned,  // the mutex it watched was abandoned by its owner, and is now owned
};

struct WaitCalls {
  // The system's pause lets messages sent to the caller's thread through while it lasts, and
  // their handling takes what time it takes; it ends as soon as the handling in progress returns
  // once its time is up. It ends early when watched (null: nothing) is signalled: a process
  // that ended, a mutex that is free.
  PauseEnd (*pause)(DWORD milliseconds, HANDLE watched);
  HWND (*findManagerWindow)();
  // Milliseconds on a clock that wraps, as GetTickCount does; only differences count.
  DWORD (*tickCount)();
  // The exit code of a process that has ended; false when the system does not tell it.
  bool (*exitCode)(HANDLE process, DWORD* code);
};

// The calls in use: the system's, unless a test has replaced them.
const WaitCalls& CurrentWaitCalls();

// The system's own calls, for a test's table to fall back on.
const WaitCalls& SystemWaitCalls();

// For tests only: puts calls in place (null restores the system's) and returns the table it
// replaces. Not safe against a wait running at the same time.
const WaitCalls* ReplaceWaitCalls(const WaitCalls* calls);

}  // namespace process_control
