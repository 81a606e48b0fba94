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

const process_control::WaitCalls WaitDouble::kCalls = {&Pause, &Look, &Clock};

WaitDouble::WaitDouble(const LookScript& looks, Time time)
    : SeamDouble(process_control::ReplaceWaitCalls, kCalls),
      realLooks_(looks.real),
      realTime_(time == Time::kReal) {
  if (looks.real) return;
  // A scripted look finds the window unless it is refused.
  const int turn = looks.changesAtLook;
  if (looks.presentAtFirst) {
    if (turn != 0) Refuse(WaitCall::kLook, ERROR_SUCCESS, turn);
  } else {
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

bool WaitDouble::Pause(DWORD milliseconds) {
  WaitDouble& self = Active();
  const int pause = self.Count(WaitCall::kPause);
  if (pause == 1) self.pauseMs_ = milliseconds;
  else if (milliseconds != self.pauseMs_) self.pausesEven_ = false;
  self.lastPauseMs_ = milliseconds;
  if (self.atPause_) self.atPause_(pause);
  if (self.realTime_) return self.Below().pause(milliseconds);
  self.clock_ += milliseconds;
  if (pause != self.overrunPause_) return false;
  self.clock_ += self.overrunMs_;
  return true;
}

HWND WaitDouble::Look() {
  WaitDouble& self = Active();
  if (self.RefusedLeavingLastError(WaitCall::kLook)) return nullptr;
  return self.realLooks_ ? self.Below().findManagerWindow() : kScriptedWindow;
}

DWORD WaitDouble::Clock() {
  WaitDouble& self = Active();
  self.Count(WaitCall::kClock);
  return self.realTime_ ? self.Below().tickCount() : self.clock_;
}

}  // namespace test_support
