// Puts a counting stand-in for the waits' pause, window lookup and clock in place for one test,
// so that the waits' limits can be counted without waiting them out.
#pragma once

#include <windows.h>

#include "common/win32_holders.h"
#include "process_control/wait_platform.h"

namespace process_control_test {

// How the waits' looks for the manager's window are answered.
struct LookScript {
  bool real;            // by the system: whether a manager window exists now
  bool presentAtFirst;  // otherwise scripted: the window exists at the first look or not,
  int changesAtLook;    // and that turns over at this look (counted from 1); 0 for never
};

LookScript RealLooks();
LookScript WindowAlways();
LookScript WindowNever();
LookScript WindowGoneAtLook(int look);
LookScript WindowAtLook(int look);

// How long the stand-in pause takes: each pause moves the seam's clock on by the time it was
// asked for, and one of them by more, as a sent message whose handling runs past the pause's
// time does (the pause then reports so).
struct HandlingScript {
  int atPause;      // counted from 1; 0 for none
  DWORD overrunMs;  // how far past its time that pause returns
};

HandlingScript NoHandling();
HandlingScript HandlingPastPause(int pause, DWORD overrunMs);

class WaitSeam {
 public:
  // The pauses are counted, not slept.
  explicit WaitSeam(const LookScript& script, const HandlingScript& handling = NoHandling());
  ~WaitSeam();
  WaitSeam(const WaitSeam&) = delete;
  WaitSeam& operator=(const WaitSeam&) = delete;

  int Pauses() const;
  int Looks() const;
  // Whether every pause asked for the same number of milliseconds, and which.
  bool PausesEven() const;
  DWORD PauseMs() const;
  // What the last pause asked for.
  DWORD LastPauseMs() const;
  // Milliseconds on the seam's clock since the seam was put in place (or the counts reset).
  DWORD ClockMs() const;
  void ResetCounts();

 private:
  process_control::WaitPlatform table_;
  const process_control::WaitPlatform* previous_;
};

// The system's own pause, look and clock, put in place for one test with an event that is set
// as each pause begins: for tests that send messages to the caller's thread during a wait, and
// not during the quit request before it.
class SignalledWaits {
 public:
  SignalledWaits();
  ~SignalledWaits();
  SignalledWaits(const SignalledWaits&) = delete;
  SignalledWaits& operator=(const SignalledWaits&) = delete;

  // A manual-reset event, set from a wait's first pause on.
  HANDLE PauseBegun() const;

 private:
  process_control::WaitPlatform table_;
  const process_control::WaitPlatform* previous_;
};

}  // namespace process_control_test
