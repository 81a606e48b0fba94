// The window calls behind every exchange with the manager: the lookup, the send and the check
// that a window still exists. They go through one table so that tests can make a send fail
// the way the system does only on a busy or guarded desktop (the window gone, the message
// refused with ERROR_ACCESS_DENIED by User Interface Privilege Isolation, or a manager that took
// no messages until the send gave up with ERROR_TIMEOUT).
#pragma once

#include <windows.h>

#include "tdapi.h"

namespace manager_link {

// How the system's send is made. SendMessageA cannot tell a failed send from a reply of 0,
// and its last error does not settle it: the window procedures of the caller's own windows run
// on this thread while the send waits, and any of them may leave an error behind.
// SendMessageTimeoutA reports a failure in its own result and hands the reply over apart from
// it. It waits as SendMessageA does: not SMTO_BLOCK, which would stop this thread from handling
// messages sent to it meanwhile, so that a manager sending to the caller while it answers would
// never finish. Its bound is the hang limit, and SMTO_NOTIMEOUTIFNOTHUNG lifts it for as long as
// the manager's thread takes messages: a manager that shows a dialog from inside a request is
// waited for, one that takes no messages at all gives up the call after the limit, with
// ERROR_TIMEOUT.
constexpr UINT kSendFlags = SMTO_NORMAL | SMTO_NOTIMEOUTIFNOTHUNG;
constexpr UINT kSendBoundMs = TD_HANG_LIMIT_MS;

struct WindowCalls {
  // The top-level window of the class, whatever its title; null when there is none.
  HWND (*find)(const char* windowClass);
  // Sends synchronously and waits for the window procedure's answer, handling messages sent
  // to the calling thread meanwhile. False when the message was not delivered or not answered
  // in time (the last error says why: ERROR_TIMEOUT for a manager that took no messages for the
  // hang limit); otherwise *reply holds the answer.
  bool (*send)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* reply);
  bool (*exists)(HWND window);
};

// The calls in use: the system's, unless a test has replaced them.
const WindowCalls& CurrentWindowCalls();

// The system's own calls, for a test's table to fall back on.
const WindowCalls& SystemWindowCalls();

// For tests only: puts calls in place (null restores the system's) and returns the table it
// replaces.
const WindowCalls* ReplaceWindowCalls(const WindowCalls* calls);

}  // namespace manager_link
