/*
 * Swaps the table of functions through which the waits pause, look for the window and read the
 * clock. WaitSeam installs functions that only count and answer from a script, while
 * SignalledWaits forwards to the system's table and sets an event as each pause begins. Both keep
 * their state in the globals below, so they share one in-place flag, and each destructor puts back
 * the table its constructor replaced.
 */
#include "wait_seam.h"

#include <gtest/gtest.h>

#include "manager_link/manager_window.h"

namespace process_control_test {
namespace {

// The seam is a table of plain functions, so what they count lives here; one seam at a time.
LookScript g_script;
HandlingScript g_handling;
int g_pauses = 0;
int g_looks = 0;
DWORD g_pauseMs = 0;
DWORD g_lastPauseMs = 0;
bool g_pausesEven = true;
// The clock starts just before the tick count wraps, so that every wait counted here runs
// across the wrap.
constexpr DWORD kClockStart = 0xFFFFFF00;
DWORD g_clock = kClockStart;
bool g_inPlace = false;

// A window handle that the waits only compare with null.
HWND const kScriptedWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242));

bool CountPause(DWORD milliseconds) {
  if (g_pauses == 0) g_pauseMs = milliseconds;
  else if (milliseconds != g_pauseMs) g_pausesEven = false;
  g_lastPauseMs = milliseconds;
  ++g_pauses;
  g_clock += milliseconds;
  // Pauses are numbered from 1, so an atPause of 0 never matches. With {1, 250}, a first pause of
  // 100 ms moves the clock by 350 and returns true.
  if (g_pauses != g_handling.atPause) return false;
  g_clock += g_handling.overrunMs;
  return true;
}

HWND AnswerLook() {
  ++g_looks;
  if (g_script.real) return manager_link::FindManagerWindow();
  bool present = g_script.presentAtFirst;
  // From the change on, each look gets the turned answer: WindowGoneAtLook(2) gives the window at
  // look 1 and null from look 2.
  if (g_script.changesAtLook != 0 && g_looks >= g_script.changesAtLook) present = !present;
  return present ? kScriptedWindow : nullptr;
}

DWORD ReadClock() { return g_clock; }

// What SignalledWaits forwards to.
const process_control::WaitPlatform* g_system = nullptr;
win32::UniqueHandle g_pauseBegun;

bool SignalledPause(DWORD milliseconds) {
  SetEvent(g_pauseBegun.Get());
  return g_system->pause(milliseconds);
}
HWND SystemLook() { return g_system->findManagerWindow(); }
DWORD SystemClock() { return g_system->tickCount(); }

}  // namespace

LookScript RealLooks() { return {true, false, 0}; }
LookScript WindowAlways() { return {false, true, 0}; }
LookScript WindowNever() { return {false, false, 0}; }
LookScript WindowGoneAtLook(int look) { return {false, true, look}; }
LookScript WindowAtLook(int look) { return {false, false, look}; }

HandlingScript NoHandling() { return {0, 0}; }
HandlingScript HandlingPastPause(int pause, DWORD overrunMs) { return {pause, overrunMs}; }

WaitSeam::WaitSeam(const LookScript& script, const HandlingScript& handling)
    : table_{CountPause, AnswerLook, ReadClock} {
  EXPECT_FALSE(g_inPlace) << "one wait seam at a time";
  g_inPlace = true;
  g_script = script;
  g_handling = handling;
  // Script and counts are set before the table goes in, so the first call through it already finds
  // them.
  ResetCounts();
  previous_ = process_control::ReplaceWaitPlatform(&table_);
}

WaitSeam::~WaitSeam() {
  process_control::ReplaceWaitPlatform(previous_);
  g_inPlace = false;
}

int WaitSeam::Pauses() const { return g_pauses; }
int WaitSeam::Looks() const { return g_looks; }
bool WaitSeam::PausesEven() const { return g_pausesEven; }
DWORD WaitSeam::PauseMs() const { return g_pauseMs; }
DWORD WaitSeam::LastPauseMs() const { return g_lastPauseMs; }
// Unsigned subtraction stays right across the wrap: after three pauses of 100 ms the clock reads
// 44, and the difference is still 300.
DWORD WaitSeam::ClockMs() const { return g_clock - kClockStart; }

// The script and handling stay, so their look and pause numbers count from 1 again.
void WaitSeam::ResetCounts() {
  g_pauses = 0;
  g_looks = 0;
  g_pauseMs = 0;
  g_lastPauseMs = 0;
  g_pausesEven = true;
  g_clock = kClockStart;
}

SignalledWaits::SignalledWaits() : table_{SignalledPause, SystemLook, SystemClock} {
  EXPECT_FALSE(g_inPlace) << "one wait seam at a time";
  g_inPlace = true;
  g_pauseBegun.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  EXPECT_TRUE(g_pauseBegun.Valid());
  // Installing null first makes the system's table the active one, so that g_system doesn't point
  // at a replacement.
  previous_ = process_control::ReplaceWaitPlatform(nullptr);
  g_system = &process_control::ActiveWaitPlatform();
  process_control::ReplaceWaitPlatform(&table_);
}

SignalledWaits::~SignalledWaits() {
  process_control::ReplaceWaitPlatform(previous_);
  // The event is closed only after the table that signals it is out of place.
  g_pauseBegun.Reset();
  g_inPlace = false;
}

// The seam keeps ownership, so the handle must not be closed by the caller or used after the seam
// ends.
HANDLE SignalledWaits::PauseBegun() const { return g_pauseBegun.Get(); }

}  // namespace process_control_test
