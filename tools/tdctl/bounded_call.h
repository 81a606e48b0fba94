// The time bound that --timeout sets on a whole tdctl run. The library's requests wait for the
// manager without a limit, so under a bound each call runs on a worker thread while the main
// thread watches the clock and the manager's window; when the time is up tdctl reports which
// call did not finish and what it was waiting for, and ends itself, leaving the stuck thread
// behind.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tdapi.h"

namespace tdctl {

// Starts the clock: seconds from now (0: no bound, calls run on the main thread as ever).
void SetTimeLimit(DWORD seconds);
bool HasTimeLimit();
DWORD TimeLimitSeconds();

// Milliseconds left before the bound; INFINITE without one.
DWORD TimeLeft();

// What a call waits for: the manager's answer to the request it sends, and for TdSetAppStatus
// also the manager's window, to go (stop), to appear (start), or first the one, then the other
// (restart).
enum class Waits { kAnswer, kWindowToGo, kWindow, kWindowToGoThenWindow };

// Runs call and returns its result. Under a bound, if it has not returned when the time is up
// (for a call begun in the bound's last second: a second after it began), reports that
// exportName did not finish, and what it was waiting for as far as tdctl can see, and ends
// tdctl with kExitTimeout: it never returns then. To tell a manager that takes no messages
// from one that does, tdctl asks its window for nothing (WM_NULL) once, for at most two
// seconds more.
TDRESULT Bounded(const char* exportName, const std::function<TDRESULT()>& call,
                 Waits waits = Waits::kAnswer);

// Reports the timeout (callName: the export that did not finish, or null when a wait did not
// reach its state; waitingFor: the word for what it waited for, or null; text: the line for
// people) and ends tdctl with kExitTimeout at once.
[[noreturn]] void EndWithTimeout(const char* callName, const char* waitingFor,
                                 const std::string& text);

}  // namespace tdctl
