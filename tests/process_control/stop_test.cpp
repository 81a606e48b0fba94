// Stopping the manager in real time: the quit request, and the exit wait that watches its
// window go.
#include <gtest/gtest.h>

#include <memory>

#include "known_names.h"
#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::ElapsedMs;
using test_support::LaunchFixture;
using Lines = std::vector<std::string>;

const std::string kQuitLine = test_support::MessageLine(known::kRequestMessage, known::kQuit, 0);

class Stop : public LaunchFixture {};

TEST_F(Stop, ResultAndDurationFollowTheManagersAnswer) {
  struct Row {
    const char* what;
    std::vector<std::string> options;
    bool withManager;
    TDRESULT expected;
    long long minMs, maxMs;
    bool managerEnds;
  };
  // The exit wait gives up after 61 pauses of 100 ms, so it lasts at least 6.1 s: "at once"
  // is anything below 6 s, which leaves a slow host the most room that still tells the two
  // apart. A wait that ran to its limit is bounded only loosely (a minute).
  const Row rows[] = {
      {"no manager", {}, false, TD_OK, 0, 6000, false},
      {"manager refuses", {"--quit=refuse"}, true, TDERR_STOP_FAILED, 0, 6000, false},
      {"manager closes at once", {"--quit=agree"}, true, TD_OK, 0, 6000, true},
      {"manager closes after 0.5 s",
       {"--quit=agree", "--quit-delay=500"},
       true,
       TD_OK,
       400,
       6000,
       true},
      {"manager agrees but keeps its window",
       {"--quit=linger"},
       true,
       TDERR_STOP_FAILED,
       5000,
       60000,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test_support::EndStrayManagers();
    std::unique_ptr<test_support::Standin> standin;
    if (row.withManager) {
      standin.reset(new test_support::Standin(row.options));
      ASSERT_TRUE(standin->Running());
    }
    TDRESULT result = 0;
    long long ms = ElapsedMs([&] { result = TdSetAppStatus(TD_APP_STOP, 0); });
    EXPECT_EQ(result, row.expected);
    EXPECT_GE(ms, row.minMs);
    EXPECT_LE(ms, row.maxMs);
    if (standin == nullptr) continue;
    EXPECT_EQ(standin->Messages(), Lines{kQuitLine});
    if (row.managerEnds) {
      EXPECT_TRUE(standin->WaitForExit(60000));
    } else {
      EXPECT_TRUE(standin->Running());
      EXPECT_NE(standin->Window(), nullptr);
    }
  }
}

}  // namespace
}  // namespace process_control_test
