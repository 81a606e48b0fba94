#include "wait_double.h"

#include <utility>

namespace test_support {
namespace {

// A window handle that the waits only compare with null.
HWND const kScriptedWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242));

}  // namespace

LookScript RealLooks() { return {true, false, 0}; }
LookScript WindowAlways() { return {false, true, 0}; }
LookScript WindowNever() { return {false, false, 0}; }
LookScript WindowGoneAtLook(int look) { return {false, true, look}; }
LookScript WindowAtLook(int look) { return {false, false, look}; }

const process_control::WaitCalls WaitDouble::kCalls = {&Pause, &Look, &Clock, &ExitCode};

WaitDouble::WaitDouble(const LookScript& looks, Time time)
    : SeamDouble(process_control::ReplaceWaitCalls, kCalls),
      realLooks_(looks.real),
      realTime_(time == Time::kReal) {
  if (looks.real) return;
  // A scripted look finds the window unless it is refused.
  const int turn = looks.changesAtLook;
  if (looks.presentAtFirst) {
    // WindowGoneAtLook(3) refuses from look 3 on, so looks 1 and 2 find the window.
    if (turn != 0) Refuse(WaitCall::kLook, ERROR_SUCCESS, turn);
  } else {
    // WindowAtLook(3) refuses looks 1 and 2, and look 3 finds the window; a turn of 0 refuses them
    // all.
    Refuse(WaitCall::kLook, ERROR_SUCCESS, 1, turn != 0 ? turn - 1 : kFromThenOn);
  }
}

void WaitDouble::Refuse(WaitCall kind, DWORD error, int nth, int count) {
  if (kind != WaitCall::kLook) ReportFailure("only looks can be refused");
  SeamDouble::Refuse(kind, error, nth, count);
}

void WaitDouble::OverrunPause(int nth, DWORD overrunMs) {
  if (realTime_) ReportFailure("a real pause takes its own time");
  overrunPause_ = nth;
  overrunMs_ = overrunMs;
}

process_control::PauseEnd WaitDouble::Pause(DWORD milliseconds, HANDLE watched) {
  using process_control::PauseEnd;
  WaitDouble& self = Active();
  const int pause = self.Count(WaitCall::kPause);
  if (pause == 1) self.pauseMs_ = milliseconds;
  else if (milliseconds != self.pauseMs_) self.pausesEven_ = false;
  self.lastPauseMs_ = milliseconds;
  if (self.atPause_) self.atPause_(pause);
  if (self.realTime_) return self.Below().pause(milliseconds, watched);
  if (watched != nullptr) {
    // Taken as the system's wait takes it: a free mutex is owned from here on.
    const DWORD now = WaitForSingleObject(watched, 0);
    if (now == WAIT_OBJECT_0) return PauseEnd::kSignalled;
    if (now == WAIT_ABANDONED) return PauseEnd::kAbandoned;
  }
  self.clock_ += milliseconds;
  if (pause != self.overrunPause_) return PauseEnd::kTimeUp;
  self.clock_ += self.overrunMs_;
  return PauseEnd::kLate;
}

HWND WaitDouble::Look() {
  WaitDouble& self = Active();
  if (self.RefusedLeavingLastError(WaitCall::kLook)) return nullptr;
  return self.realLooks_ ? self.Below().findManagerWindow() : kScriptedWindow;
}

bool WaitDouble::ExitCode(HANDLE process, DWORD* code) {
  WaitDouble& self = Active();
  self.Count(WaitCall::kExitCode);
  return self.Below().exitCode(process, code);
}

DWORD WaitDouble::Clock() {
  WaitDouble& self = Active();
  self.Count(WaitCall::kClock);
  return self.realTime_ ? self.Below().tickCount() : self.clock_;
}

}  // namespace test_support
