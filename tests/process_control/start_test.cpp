// Starting and restarting the manager in real time: nothing is launched while a manager runs,
// a start waits for the new manager's window, and a restart replaces the running manager.
#include <gtest/gtest.h>

#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using Lines = std::vector<std::string>;

const char kQuitLine[] = "msg 0xBEC5 0x1 0x0";

DWORD WindowProcess(HWND window) {
  DWORD id = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &id);
  return id;
}

HWND ManagerWindow() { return FindWindowA("Wrenfield", nullptr); }

class Start : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
  }
};

TEST_F(Start, WithAManagerRunningNothingIsLaunchedWhateverTheFlags) {
  test_support::Standin standin;
  ASSERT_TRUE(standin.Running());
  for (DWORD flags : {0x0u, 0x3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, flags), TD_OK);
  }
  EXPECT_EQ(standin.Messages(), Lines{});
  EXPECT_EQ(RunningStandins(), 1u);
  EXPECT_EQ(LaunchRecord(), Lines{});
}

TEST_F(Start, WaitsUntilTheNewManagersWindowAppears) {
  SetStandinEnvironment("WINDOW_DELAY", "1000");
  TDRESULT result = 0;
  long long ms = ElapsedMs([&] { result = TdSetAppStatus(TD_APP_START, TD_LAUNCH_D); });
  EXPECT_EQ(result, TD_OK);
  // The window comes a second after the process starts; the start wait would allow two minutes.
  EXPECT_GE(ms, 900);
  EXPECT_LE(ms, 10000);
  EXPECT_NE(ManagerWindow(), nullptr);
  EXPECT_EQ(LaunchedCommandLines(), Lines{" -d"});
}

TEST_F(Start, RestartReplacesTheRunningManager) {
  test_support::Standin old;
  ASSERT_TRUE(old.Running());
  EXPECT_EQ(TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_V), TD_OK);
  EXPECT_EQ(old.Messages(), Lines{kQuitLine});
  EXPECT_TRUE(old.WaitForExit(5000));
  DWORD first = WindowProcess(ManagerWindow());
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, old.ProcessId());
  EXPECT_EQ(LaunchedCommandLines(), Lines{" -v"});

  // The manager the library started is restarted the same way.
  EXPECT_EQ(TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_D), TD_OK);
  DWORD second = WindowProcess(ManagerWindow());
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(LaunchedCommandLines(), (Lines{" -v", " -d"}));
  EXPECT_EQ(RunningStandins(), 1u);
}

TEST_F(Start, RestartWithoutAManagerIsAStart) {
  EXPECT_EQ(TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_R), TD_OK);
  EXPECT_NE(ManagerWindow(), nullptr);
  EXPECT_EQ(LaunchedCommandLines(), Lines{" -r"});
}

}  // namespace
}  // namespace process_control_test
