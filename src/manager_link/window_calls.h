// The window calls behind every exchange with the manager: the lookup, the send and the check
// that a window still exists. They go through one table so that tests can make a send fail
// the way the system does only on a busy or guarded desktop (the window gone, or the message
// refused with ERROR_ACCESS_DENIED by User Interface Privilege Isolation).
#pragma once

#include <windows.h>

namespace manager_link {

// How the system's send is made. SendMessageA cannot tell a failed send from a reply of 0,
// and its last error does not settle it: the window procedures of the caller's own windows run
// on this thread while the send waits, and any of them may leave an error behind.
// SendMessageTimeoutA reports a failure in its own result and hands the reply over apart from
// it. It waits as SendMessageA does: not SMTO_BLOCK, which would stop this thread from handling
// messages sent to it meanwhile, so that a manager sending to the caller while it answers would
// never finish. Its bound never meets a manager that answers: SMTO_NOTIMEOUTIFNOTHUNG lifts it
// while the manager's thread takes messages, and it is the longest the call accepts (about 24.8
// days; larger values are taken as negative and end the wait at once, and 0 is no wait at all).
constexpr UINT kSendFlags = SMTO_NORMAL | SMTO_NOTIMEOUTIFNOTHUNG;
constexpr UINT kLongestSendMs = 0x7FFFFFFF;

struct WindowCalls {
  // The top-level window of the class, whatever its title; null when there is none.
  HWND (*find)(const char* windowClass);
  // Sends synchronously and waits for the window procedure's answer, handling messages sent
  // to the calling thread meanwhile. False when the message was not delivered (the last error
  // says why); otherwise *reply holds the answer.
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
