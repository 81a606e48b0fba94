// A stop or restart whose quit request does not reach the manager: the system refuses the send
// to a manager that runs on, or the window has gone before the send. The waits are counted
// through the wait double, the sends through the window double.
#include <gtest/gtest.h>

#include <memory>

#include "launch_fixture.h"
#include "tdapi.h"
#include "wait_double.h"
#include "window_double.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using test_support::RealLooks;
using test_support::TextPath;
using test_support::WaitCall;
using test_support::WindowAtLook;
using test_support::WindowCall;
using Lines = std::vector<std::string>;

class QuitDelivery : public LaunchFixture {};

// A manager that never got the request is not waited for: the stop or restart fails at once and
// nothing is launched. A window that has gone leaves the exit wait to find it gone; a restart
// then starts the manager.
TEST_F(QuitDelivery, QuitThatDoesNotReachTheManager) {
  struct Row {
    const char* what;
    DWORD request;
    bool refused;  // the system refuses the send to a running manager; else the window has gone
                   // before the send, and no manager runs
    test_support::LookScript looks;
    TDRESULT expected;
    int waitLooks;  // the looks of the exit and start waits
    size_t launches;
  };
  const Row rows[] = {
      {"stop, refused", TD_APP_STOP, true, RealLooks(), TDERR_STOP_FAILED, 0, 0},
      {"restart, refused", TD_APP_RESTART, true, RealLooks(), TDERR_STOP_FAILED, 0, 0},
      {"stop, window gone", TD_APP_STOP, false, RealLooks(), TD_OK, 1, 0},
      // The exit wait finds no window at its first look and the start wait its window at the
      // second.
      {"restart, window gone", TD_APP_RESTART, false, WindowAtLook(2), TD_OK, 2, 1},
  };
  // A restart that went on to start would find this path.
  StoreUserPath(TextPath(test_support::StandinPath()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    std::unique_ptr<test_support::Standin> standin;
    if (row.refused) {
      standin.reset(new test_support::Standin());
      ASSERT_TRUE(standin->Running());
    }
    {
      test_support::WindowDouble windows;
      if (row.refused) windows.Refuse(WindowCall::kSend, ERROR_ACCESS_DENIED);
      else windows.HandOutGoneWindow();
      test_support::WaitDouble waits(row.looks);
      EXPECT_EQ(TdSetAppStatus(row.request, 0), row.expected);
      EXPECT_EQ(windows.CallsOf(WindowCall::kSend), 1);
      EXPECT_EQ(waits.CallsOf(WaitCall::kLook), row.waitLooks);
      EXPECT_EQ(waits.CallsOf(WaitCall::kPause), 0);
    }
    if (standin != nullptr) {
      EXPECT_EQ(standin->Messages(), Lines{});
      EXPECT_TRUE(standin->Running());
    }
    EXPECT_TRUE(WaitForLaunches(row.launches, 60000));
    EXPECT_EQ(RunningStandins(), row.launches + (standin != nullptr ? 1 : 0));
  }
}

}  // namespace
}  // namespace process_control_test
