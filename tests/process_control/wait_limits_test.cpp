// The waits' limits, counted through the wait double instead of waited out: how many pauses of
// what length, and how many looks for the window, each wait makes before it succeeds or gives up.
#include <gtest/gtest.h>

#include <memory>

#include "known_names.h"
#include "launch_fixture.h"
#include "process_control/manager_waits.h"
#include "seam_checks.h"
#include "tdapi.h"
#include "wait_double.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using test_support::LookScript;
using test_support::RealLooks;
using test_support::TextPath;
using test_support::WaitCall;
using test_support::WaitDouble;
using test_support::WindowAlways;
using test_support::WindowAtLook;
using test_support::WindowGoneAtLook;
using test_support::WindowNever;
using Lines = std::vector<std::string>;

const std::string kQuitLine = test_support::MessageLine(known::kRequestMessage, known::kQuit, 0);

class WaitLimits : public LaunchFixture {};

// How long the double's pauses take: each moves its clock on by the time it was asked for, and
// one of them by more, as a sent message whose handling runs past the pause's time does (the
// pause then reports so).
struct HandlingScript {
  int atPause;      // counted from 1; 0 for none
  DWORD overrunMs;  // how far past its time that pause returns
};

HandlingScript NoHandling() { return {0, 0}; }
HandlingScript HandlingPastPause(int pause, DWORD overrunMs) { return {pause, overrunMs}; }

int Pauses(const WaitDouble& waits) { return waits.CallsOf(WaitCall::kPause); }
int Looks(const WaitDouble& waits) { return waits.CallsOf(WaitCall::kLook); }

void ExpectHundredMsPauses(const WaitDouble& waits) {
  if (Pauses(waits) == 0) return;
  EXPECT_TRUE(waits.PausesEven());
  EXPECT_EQ(waits.PauseMs(), 100u);
}

TEST_F(WaitLimits, ExitWaitGivesUpAfter61PausesWithoutALastLook) {
  struct Row {
    const char* what;
    LookScript script;
    TDRESULT expected;
    int pauses;
    int looks;
  };
  const Row rows[] = {
      {"no window at the first look", WindowNever(), TD_OK, 0, 1},
      {"window gone at the second look", WindowGoneAtLook(2), TD_OK, 1, 2},
      {"window gone at the last look", WindowGoneAtLook(61), TD_OK, 60, 61},
      {"window gone just after the give-up", WindowGoneAtLook(62), TDERR_STOP_FAILED, 61, 61},
      {"window that stays", WindowAlways(), TDERR_STOP_FAILED, 61, 61},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // No manager runs, so the stop sends nothing and goes straight to the wait.
    WaitDouble waits(row.script);
    EXPECT_EQ(TdSetAppStatus(TD_APP_STOP, 0), row.expected);
    EXPECT_EQ(Pauses(waits), row.pauses);
    EXPECT_EQ(Looks(waits), row.looks);
    ExpectHundredMsPauses(waits);
  }
}

TEST_F(WaitLimits, QuitReplyDecidesAStopButNotARestart) {
  struct Row {
    const char* what;
    DWORD request;
    const char* quit;  // null: no manager runs
    TDRESULT expected;
    int pauses;
  };
  const Row rows[] = {
      {"stop without a manager", TD_APP_STOP, nullptr, TD_OK, 0},
      {"stop, manager refuses", TD_APP_STOP, "refuse", TDERR_STOP_FAILED, 0},
      {"stop, manager agrees but keeps its window", TD_APP_STOP, "linger", TDERR_STOP_FAILED, 61},
      {"restart, manager refuses", TD_APP_RESTART, "refuse", TDERR_STOP_FAILED, 61},
      {"restart, manager agrees but keeps its window", TD_APP_RESTART, "linger", TDERR_STOP_FAILED,
       61},
  };
  // A restart that went on to start would find this path.
  StoreUserPath(TextPath(test_support::StandinPath()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test_support::EndStrayManagers();  // the last row's stand-in's window included
    std::unique_ptr<test_support::Standin> standin;
    if (row.quit != nullptr) {
      standin.reset(new test_support::Standin({std::string("--quit=") + row.quit}));
      ASSERT_TRUE(standin->Running());
    }
    WaitDouble waits(RealLooks());
    EXPECT_EQ(TdSetAppStatus(row.request, TD_LAUNCH_V), row.expected);
    EXPECT_EQ(Pauses(waits), row.pauses);
    ExpectHundredMsPauses(waits);
    if (standin != nullptr) {
      EXPECT_EQ(standin->Messages(), Lines{kQuitLine});
      EXPECT_TRUE(standin->Running());
    }
    EXPECT_EQ(LaunchRecord(), Lines{});
  }
}

TEST_F(WaitLimits, StartWaitGivesUpAfter1201PausesAndLeavesTheProcessRunning) {
  struct Row {
    const char* what;
    LookScript script;
    TDRESULT expected;
    int pauses;
    int looks;
  };
  const Row rows[] = {
      {"window at the second look", WindowAtLook(2), TD_OK, 1, 2},
      {"window at the last look", WindowAtLook(1201), TD_OK, 1200, 1201},
      {"window never seen", WindowNever(), TDERR_LAUNCH_FAILED, 1201, 1201},
  };
  StoreUserPath(TextPath(test_support::StandinPath()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    {
      WaitDouble waits(row.script);
      EXPECT_EQ(TdSetAppStatus(TD_APP_START, 0), row.expected);
      EXPECT_EQ(Pauses(waits), row.pauses);
      EXPECT_EQ(Looks(waits), row.looks);
      ExpectHundredMsPauses(waits);
    }
    // The process was created either way, and nothing ends it when its window is not seen.
    EXPECT_TRUE(WaitForLaunches(1, 60000));
    EXPECT_EQ(RunningStandins(), 1u);
  }
}

// Handling sent messages lengthens a pause beyond its time; the waits keep their own time by
// the clock all the same. Where the time runs out during such handling, the wait ends as soon
// as the handling returns: a stop as at the end of its pauses, a start after one last look.
TEST(WaitClock, HandlingThatOverrunsAPauseCountsAgainstTheWaitsTime) {
  struct Row {
    const char* what;
    bool (*wait)();
    LookScript script;
    HandlingScript handling;
    bool expected;
    int pauses;
    int looks;
    DWORD clockMs;      // on the double's clock when the wait ends
    DWORD lastPauseMs;  // what the last pause asked for
  };
  const auto exitWait = process_control::WaitForManagerExit;
  bool (*const startWait)() = [] { return process_control::WaitForManagerStart(nullptr); };
  const Row rows[] = {
      {"exit: 3 s of handling in the first pause", exitWait, WindowAlways(),
       HandlingPastPause(1, 3000), false, 31, 31, 6100, 100},
      {"exit: the window goes after the handling", exitWait, WindowGoneAtLook(10),
       HandlingPastPause(1, 3000), true, 9, 10, 3900, 100},
      {"exit: an overrun off the beat shortens the last pause", exitWait, WindowAlways(),
       HandlingPastPause(1, 250), false, 59, 59, 6100, 50},
      {"exit: the time runs out during handling, no last look", exitWait, WindowGoneAtLook(6),
       HandlingPastPause(5, 10000), false, 5, 5, 10500, 100},
      {"exit: the last pause overruns, no last look", exitWait, WindowGoneAtLook(62),
       HandlingPastPause(61, 50), false, 61, 61, 6150, 100},
      {"start: a minute of handling in the first pause", startWait, WindowNever(),
       HandlingPastPause(1, 60000), false, 601, 601, 120100, 100},
      {"start: the time runs out during handling, the last look finds it", startWait,
       WindowAtLook(4), HandlingPastPause(3, 200000), true, 3, 4, 200300, 100},
      {"start: the time runs out during handling, the last look finds none", startWait,
       WindowNever(), HandlingPastPause(3, 200000), false, 3, 4, 200300, 100},
      {"start: the last pause overruns, the last look finds it", startWait, WindowAtLook(1202),
       HandlingPastPause(1201, 50), true, 1201, 1202, 120150, 100},
      {"start: without handling the last pause ends it unlooked", startWait, WindowAtLook(1202),
       NoHandling(), false, 1201, 1201, 120100, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WaitDouble waits(row.script);
    if (row.handling.atPause != 0) waits.OverrunPause(row.handling.atPause, row.handling.overrunMs);
    EXPECT_EQ(row.wait(), row.expected);
    EXPECT_EQ(Pauses(waits), row.pauses);
    EXPECT_EQ(Looks(waits), row.looks);
    EXPECT_EQ(waits.ClockMs(), row.clockMs);
    EXPECT_EQ(waits.LastPauseMs(), row.lastPauseMs);
  }
}

// Handing null back to the seam puts the system's table in place again, whatever was there.
TEST(WaitCallsSeam, NullPutsTheSystemTableBack) {
  const process_control::WaitCalls* system = test_support::CheckSeamSwitch(
      &process_control::CurrentWaitCalls, &process_control::ReplaceWaitCalls);
  EXPECT_EQ(system, &process_control::SystemWaitCalls());
  EXPECT_NE(system->pause, nullptr);
  EXPECT_NE(system->findManagerWindow, nullptr);
  EXPECT_NE(system->tickCount, nullptr);
}

}  // namespace
}  // namespace process_control_test
