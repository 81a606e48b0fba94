// The stop and start waits' calls as a test sees them: every pause, look for the manager's
// window, read of the clock and of an exit code is counted. Counted time (the default) sleeps no
// pause: each moves the double's own clock on by the time it was asked for, so that a wait's
// limits are counted instead of waited out, unless the object it watches is signalled already
// (asked at once); real time passes pauses and clock to the system. Exit codes are the system's.
// Looks go to the system, or are scripted: each finds a window (a handle that the waits only
// compare with null) unless it is refused. A refused look finds no window and leaves its error as
// the last error; pauses and the clock are never refused, for the system's never fail where a wait
// sees it.
#pragma once

#include <windows.h>

#include <functional>

#include "process_control/wait_platform.h"
#include "seam_double.h"

namespace test_support {

enum class WaitCall { kPause, kLook, kClock, kExitCode };

// How the looks are answered, for tables of cases: by the system (whether a manager window
// exists now), or scripted: the window exists at the first look or not, and that turns over at
// look changesAtLook (counted from 1; 0 for never).
struct LookScript {
  bool real;
  bool presentAtFirst;
  int changesAtLook;
};

LookScript RealLooks();
LookScript WindowAlways();
LookScript WindowNever();
LookScript WindowGoneAtLook(int look);
LookScript WindowAtLook(int look);

class WaitDouble : public SeamDouble<WaitDouble, process_control::WaitCalls, WaitCall, DWORD> {
 public:
  enum class Time { kCounted, kReal };

  explicit WaitDouble(const LookScript& looks, Time time = Time::kCounted);

  // Only looks can be refused.
  void Refuse(WaitCall kind, DWORD error, int nth = 1, int count = kFromThenOn);

  // The nth pause (counted from 1) returns overrunMs past its time and reports that it ran over,
  // as a pause does whose handling of a sent message runs past its time. Counted time only.
  void OverrunPause(int nth, DWORD overrunMs);

  // Runs as each pause begins, with its number (counted from 1).
  void AtEachPause(std::function<void(int pause)> action) { atPause_ = std::move(action); }

  // Whether every pause asked for the same number of milliseconds, and which.
  bool PausesEven() const { return pausesEven_; }
  DWORD PauseMs() const { return pauseMs_; }
  // What the last pause asked for.
  DWORD LastPauseMs() const { return lastPauseMs_; }
  // Milliseconds on the double's clock since it went in place.
  DWORD ClockMs() const { return clock_ - kClockStart; }

 private:
  // The clock starts just before the tick count wraps, so that every wait counted here runs
  // across the wrap.
  static constexpr DWORD kClockStart = 0xFFFFFF00;

  static process_control::PauseEnd Pause(DWORD milliseconds, HANDLE watched);
  static HWND Look();
  static DWORD Clock();
  static bool ExitCode(HANDLE process, DWORD* code);

  static const process_control::WaitCalls kCalls;

  bool realLooks_;
  bool realTime_;
  int overrunPause_ = 0;  // 0: none
  DWORD overrunMs_ = 0;
  std::function<void(int)> atPause_;
  bool pausesEven_ = true;
  DWORD pauseMs_ = 0;
  DWORD lastPauseMs_ = 0;
  DWORD clock_ = kClockStart;
};

}  // namespace test_support
