// A start watches the program it launched: one that ends with an exit code other than 0 (or
// crashes) before its window appears ends the start at once, while one that ends with 0 may
// have handed over to another process and is waited for as a start always waits.
#include <gtest/gtest.h>

#include "launch_fixture.h"
#include "tdapi.h"
#include "wait_double.h"

namespace process_control_test {
namespace {

using test_support::ElapsedMs;
using test_support::LaunchFixture;
using test_support::TextPath;
using test_support::WaitCall;
using test_support::WaitDouble;
using Lines = std::vector<std::string>;

class StartFailure : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
  }
};

// Far below the start wait's two minutes, and far above what ending a process takes.
constexpr long long kAtOnceMs = 30000;

TEST_F(StartFailure, ProgramThatFailsBeforeItsWindowEndsTheStartAtOnce) {
  struct Row {
    const char* what;
    const char* option;  // of the stand-in, from its environment
    const char* value;
    const char* windowDelay;
    const char* lastLine;  // of its record
  };
  const Row rows[] = {
      {"exit code 1", "EXIT_BEFORE_WINDOW", "1", "0", "exit before window"},
      {"exit code 1 after 300 ms", "EXIT_BEFORE_WINDOW", "1", "300", "exit before window"},
      // The code a process reports while it still runs, as the code it ended with.
      {"exit code 259", "EXIT_BEFORE_WINDOW", "259", "0", "exit before window"},
      {"exit code 0xC0000135", "EXIT_BEFORE_WINDOW", "0xC0000135", "0", "exit before window"},
      {"a crash", "CRASH_BEFORE_WINDOW", "1", "0", "crash before window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    SetStandinEnvironment(row.option, row.value);
    SetStandinEnvironment("WINDOW_DELAY", row.windowDelay);
    TDRESULT result = 0;
    const long long ms = ElapsedMs([&] { result = TdSetAppStatus(TD_APP_START, TD_LAUNCH_V); });
    EXPECT_EQ(result, TDERR_LAUNCH_FAILED);
    EXPECT_LT(ms, kAtOnceMs);
    EXPECT_EQ(LaunchedCommandLines(), Lines{" -v"});
    const Lines record = LaunchRecord();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back(), row.lastLine);
    EXPECT_EQ(RunningStandins(), 0u);
    environment_.Unset(std::string("TDSTANDIN_") + row.option);
  }
}

// A launcher that ends with 0 before any window appears has handed over: the start goes on
// waiting, and the window that another process shows later ends it with success.
TEST_F(StartFailure, ProgramThatEndsWithZeroIsALauncherThatHandsOver) {
  SetStandinEnvironment("EXIT_BEFORE_WINDOW", "0");
  WaitDouble waits(test_support::RealLooks(), WaitDouble::Time::kReal);
  std::unique_ptr<test_support::Standin> handedOver;
  int pauseAtEnd = 0;
  waits.AtEachPause([&](int pause) {
    // Once the start has seen the launcher end (or after a minute, which fails below), the
    // program it handed over to shows its window.
    if (handedOver == nullptr && (waits.CallsOf(WaitCall::kExitCode) != 0 || pause > 600)) {
      pauseAtEnd = pause;
      environment_.Unset("TDSTANDIN_EXIT_BEFORE_WINDOW");
      handedOver.reset(new test_support::Standin({}, false));
    }
  });
  EXPECT_EQ(TdSetAppStatus(TD_APP_START, 0), TD_OK);
  EXPECT_EQ(waits.CallsOf(WaitCall::kExitCode), 1);
  EXPECT_NE(pauseAtEnd, 0);
  EXPECT_LE(pauseAtEnd, 600);
  ASSERT_NE(handedOver, nullptr);
  EXPECT_TRUE(handedOver->WaitForWindow(60000));
  const Lines record = LaunchRecord();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back(), "exit before window");
}

}  // namespace
}  // namespace process_control_test
