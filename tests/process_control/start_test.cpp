// Starting and restarting the manager in real time: nothing is launched while a manager runs,
// a start waits for the new manager's window, and a restart replaces the running manager.
#include <gtest/gtest.h>

#include "caller_window.h"
#include "known_names.h"
#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::ElapsedMs;
using test_support::LaunchFixture;
using test_support::TextPath;
using Lines = std::vector<std::string>;

const std::string kQuitLine = test_support::MessageLine(known::kRequestMessage, known::kQuit, 0);

DWORD WindowProcess(HWND window) {
  DWORD id = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &id);
  return id;
}

HWND ManagerWindow() { return FindWindowA(known::kManagerClass, nullptr); }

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
  // The window comes a second after the process starts; the start wait would allow two minutes
  // (the upper bound leaves a busy host a minute).
  EXPECT_GE(ms, 900);
  EXPECT_LE(ms, 60000);
  EXPECT_NE(ManagerWindow(), nullptr);
  EXPECT_EQ(LaunchedCommandLines(), Lines{" -d"});
}

TEST_F(Start, RestartReplacesTheRunningManager) {
  test_support::Standin old;
  ASSERT_TRUE(old.Running());
  EXPECT_EQ(TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_V), TD_OK);
  EXPECT_EQ(old.Messages(), Lines{kQuitLine});
  EXPECT_TRUE(old.WaitForExit(60000));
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

TEST_F(Start, ManagerThatBroadcastsBeforeItsWindowIsNotHeldUpByAWindowedCaller) {
  CallerWindow caller;
  ASSERT_NE(caller.Get(), nullptr);
  const UINT kOwnMessage = WM_APP + 7;
  ASSERT_TRUE(PostMessageA(caller.Get(), kOwnMessage, 1, 2));
  caller.ResetCount();
  SetStandinEnvironment("BROADCAST_BEFORE_WINDOW", "1");

  TDRESULT result = 0;
  long long ms = ElapsedMs([&] { result = TdSetAppStatus(TD_APP_START, 0); });
  EXPECT_EQ(result, TD_OK);
  // The new manager's window follows its broadcast at once; the start wait would allow two
  // minutes, and a caller that took no sent message would hold the broadcast for all of them.
  EXPECT_LE(ms, 60000);
  EXPECT_GE(caller.SentToIt(), 1) << "the broadcast never reached the caller's window";
  Lines record = LaunchRecord();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[1], "broadcast");
  EXPECT_EQ(record[2], "ready");

  // What the caller posted to itself waits for its own loop.
  MSG message = {};
  ASSERT_TRUE(PeekMessageA(&message, caller.Get(), kOwnMessage, kOwnMessage, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(message.lParam, 2);
}

}  // namespace
}  // namespace process_control_test
