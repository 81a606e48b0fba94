// Requests that are neither stop, start nor restart, and a call before the library is attached.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using test_support::TextPath;
using Lines = std::vector<std::string>;

class AppStatus : public LaunchFixture {};

TEST_F(AppStatus, OtherRequestsAreRefusedWithoutTouchingTheManager) {
  StoreUserPath(TextPath(test_support::StandinPath()));
  test_support::Standin standin;
  ASSERT_TRUE(standin.Running());
  for (DWORD request : {3u, 4u, 0x100u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(TdSetAppStatus(request, 0), TDERR_BAD_APP_STATUS);
  }
  EXPECT_EQ(standin.Messages(), Lines{});
  EXPECT_TRUE(standin.Running());
  EXPECT_EQ(RunningStandins(), 1u);
}

// Without the fixture: no attach is outstanding between the fixtures' tests.
TEST(AppStatusUnattached, ReportsNotRunningBeforeTheFirstAttach) {
  ASSERT_EQ(frame::Manager(), nullptr);
  for (DWORD request : {TD_APP_STOP, TD_APP_START, TD_APP_RESTART, 3ul}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(TdSetAppStatus(request, 0), TDERR_NOT_RUNNING);
  }
}

}  // namespace
}  // namespace process_control_test
