// The exit and start waits: the manager is running exactly while its window exists, so both
// watch for the window, bounded, on the caller's thread.
#include "process_control/manager_waits.h"

#include "manager_names.h"
#include "process_control/wait_platform.h"

namespace {

using manager_names::kWaitPollMs;

struct WaitRule {
  bool wantPresent;
  // The time the pauses add up to, from the first look.
  DWORD limitMs;
  // Whether the window is looked for once more when the time ran out while sent messages were
  // being handled.
  bool lookWhenLate;
};

// A stop gives the result of a wait that ran its course, whatever kept the caller's thread busy.
constexpr WaitRule kExitWait = {false, manager_names::kExitWaitMs, false};
// The new manager may have shown its window while the caller's thread was busy handling
// messages: a start that took so long looks once more before it reports a launch that failed
// and leaves the process running.
constexpr WaitRule kStartWait = {true, manager_names::kStartWaitMs, true};

// Looks for the window until its presence is as wanted, every kWaitPollMs, for the rule's
// time. The pauses handle messages sent to the caller's thread, for as long as each takes, so
// the clock and not a count of pauses bounds the wait: a flood of them lengthens it only by the
// handling in progress when the time is up. A wait whose time ran out in a pause that slept it
// out ends without another look.
//
// A start also watches the program it launched (null: none). A program that ends with a code
// other than 0 cannot show the window any more, so the wait ends then, after one more look; one
// that ends with 0 may have handed over to another process (a launcher), and only the window
// is watched from then on.
bool WatchManagerWindow(const WaitRule& rule, HANDLE program) {
  const process_control::WaitCalls& platform = process_control::CurrentWaitCalls();
  auto asWanted = [&platform, &rule] {
    return (platform.findManagerWindow() != nullptr) == rule.wantPresent;
  };
  if (asWanted()) return true;
  const DWORD start = platform.tickCount();
  DWORD elapsed = 0;
  for (;;) {
    const DWORD left = rule.limitMs - elapsed;
    const process_control::PauseEnd end = platform.pause(left < kWaitPollMs ? left : kWaitPollMs,
                                                         program);
    elapsed = platform.tickCount() - start;
    if (end == process_control::PauseEnd::kSignalled) {
      DWORD code = 0;
      const bool failed = platform.exitCode(program, &code) && code != 0;
      program = nullptr;
      if (failed) return asWanted();
    }
    if (elapsed >= rule.limitMs) {
      return end == process_control::PauseEnd::kLate && rule.lookWhenLate && asWanted();
    }
    if (asWanted()) return true;
  }
}

}  // namespace

namespace process_control {

bool WaitForManagerExit() { return WatchManagerWindow(kExitWait, nullptr); }

bool WaitForManagerStart(HANDLE program) { return WatchManagerWindow(kStartWait, program); }

}  // namespace process_control
