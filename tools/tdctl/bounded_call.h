// The calls into TDAPI.dll, and what tdctl sees of the manager from outside.
//
// --timeout sets a bound on a whole tdctl run. The library's requests wait for a manager that
// takes messages for as long as it takes, and give up on one that takes none only after the
// hang limit (TD_HANG_LIMIT_MS), so under a bound each call runs on a worker thread while the
// main thread watches the clock and the manager's window; when the time is up tdctl reports
// which call did not finish and what it was waiting for, and ends itself, leaving the stuck
// thread behind. A call that returns after the library gave up on a manager that took no
// messages is told apart from a manager that answered "no", in words and keys.
//
// The library starts the manager with handle inheritance on, so the manager gets every
// inheritable handle of the process that makes the call; tdctl holds those its own caller handed
// down (a captured output, a pipe of a build tool), and if the manager kept one, whoever reads
// it (out=$(tdctl start)) would wait until the manager ends. So start and restart make the call
// apart: in a copy of tdctl that holds nothing but the null device as its standard handles and
// a handle on this process, and returns the call's result as its exit code. The copy runs in a job
// of tdctl's own, which names the program that the call creates, so that tdctl can say how a
// program that ended before its window did so.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tdapi.h"

namespace tdctl {

// Starts the clock: seconds from now (0: no bound, calls run on the main thread as ever).
void SetTimeLimit(DWORD seconds);
DWORD TimeLimitSeconds();

// Milliseconds left before the bound; INFINITE without one.
DWORD TimeLeft();

// Runs call, a call of the export exportName that waits for the manager's answer, and returns
// its result. Under a bound, if it has not returned when the time is up (for a call begun in
// the bound's last second: a second after it began), reports that exportName did not finish,
// and what it was waiting for as far as tdctl can see, and ends tdctl with kExitTimeout: it
// never returns then. To tell a manager that takes no messages from one that does, tdctl asks
// its window for nothing (WM_NULL) once, for at most two seconds more.
TDRESULT Bounded(const char* exportName, const std::function<TDRESULT()>& call);

// TdSetAppStatus(request, flags) as Bounded runs a call, also waiting for the manager's window to
// go (stop), to appear (start), or first the one, then the other (restart). A start or restart
// is made apart; only when no copy of tdctl can be created at all is it made here, with tdctl's
// standard handles set aside (made non-inheritable and replaced by the null device) for its
// length (bounded_call.cpp names when that happens).
TDRESULT BoundedSetAppStatus(DWORD request, DWORD flags);

// What a command has found without the manager, to be printed before the timeout's own lines
// when a call to the manager does not finish (status: the stored path, which it reads before
// it asks the manager anything). An empty function for nothing.
void SetTimeoutReport(std::function<void()> report);

// Reports the timeout (callName: the export that did not finish, or null when a wait did not
// reach its state; waitingFor: the word for what it waited for, or null; text: the line for
// people) and ends tdctl with kExitTimeout at once.
[[noreturn]] void EndWithTimeout(const char* callName, const char* waitingFor,
                                 const std::string& text);

// Whether a call of this run gave up on a manager that took no messages for the hang limit: it
// failed as such a call fails, it took that long, and the system counts the manager's window as
// hung still. The first such call prints the words and the key hung.
bool ManagerFoundHung();

// The words for it: "the manager's window exists but it took no messages for 30 s".
std::string HungText();

// Whether a window of the manager's class exists. Looking sends nothing, so it cannot hang on a
// manager that takes no messages.
bool ManagerWindowExists();

// After a start or restart made apart: the exit code of the program that it created, when that
// had ended by the time the call returned (a program that failed before its window appeared, or
// a launcher that handed over); false otherwise, and when the system could not tell.
bool StartedProgramEndedWith(DWORD* exitCode);

// When argv is the command line of a copy that makes the call apart, makes the call and gives
// its result in *exitCode; false for any other command line.
bool RunApartCall(int argc, char** argv, int* exitCode);

}  // namespace tdctl
