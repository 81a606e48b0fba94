// A stop or restart whose quit request does not reach the manager: the system refuses the send
// to a manager that runs on, or the window has gone before the send. The waits are counted
// through the wait seam, the sends through the window ledger.
#include <gtest/gtest.h>

#include <memory>

#include "launch_fixture.h"
#include "tdapi.h"
#include "wait_seam.h"
#include "window_ledger.h"

namespace process_control_test {
namespace {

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
    LookScript looks;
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
      test_support::WindowLedger ledger;
      if (row.refused) ledger.RefuseSends(ERROR_ACCESS_DENIED);
      else ledger.HandOutGoneWindow();
      WaitSeam seam(row.looks);
      EXPECT_EQ(TdSetAppStatus(row.request, 0), row.expected);
      EXPECT_EQ(ledger.Sends(), 1);
      EXPECT_EQ(seam.Looks(), row.waitLooks);
      EXPECT_EQ(seam.Pauses(), 0);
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
