// A caller whose own window receives messages from other threads while its thread waits inside
// the library: a flood of them does not stretch a wait beyond its time, and a stop, start or
// restart that the window's procedure asks for meanwhile is refused and does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "caller_window.h"
#include "known_names.h"
#include "launch_fixture.h"
#include "common/win32_holders.h"
#include "tdapi.h"
#include "wait_double.h"

namespace process_control_test {
namespace {

using test_support::ElapsedMs;
using test_support::LaunchFixture;
using test_support::TextPath;
using test_support::WaitDouble;
using Lines = std::vector<std::string>;

// 8 threads that send one message after the other for 3 s: the handling of each pause never
// ends while they go on.
constexpr int kSenders = 8;
constexpr DWORD kFloodMs = 3000;
constexpr DWORD kEndMs = 60000;

// The stand-in's broadcasts, named here apart from the stand-in's own names.
constexpr char kStartupBroadcast[] = "StandinManagerStartup";
constexpr char kCloseBroadcast[] = "StandinManagerShutdown";

// What TdSetAppStatus gives a thread that is inside it already.
constexpr TDRESULT kRefusedInside = TDERR_BAD_APP_STATUS;

size_t ManagerWindows() {
  size_t count = 0;
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, known::kManagerClass, nullptr)) != nullptr) {
    ++count;
  }
  return count;
}

class SentMessages : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
  }
};

// One request of a caller with a window, made while 8 threads send to that window from the
// first pause of a wait on (after the quit request has been answered) for 3 s.
struct FloodedCall {
  TDRESULT result;
  long long ms;
  int handledInCall;  // what the caller's window took before the call returned
};

FloodedCall CallDuringAFlood(DWORD request) {
  CallerWindow caller;
  // The system's own pauses, with an event set from the wait's first pause on, so that the
  // flood meets the wait and not the quit request before it.
  win32::UniqueHandle pauseBegun(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  EXPECT_TRUE(pauseBegun.Valid());
  WaitDouble waits(test_support::RealLooks(), WaitDouble::Time::kReal);
  waits.AtEachPause([&pauseBegun](int) { SetEvent(pauseBegun.Get()); });
  SendFlood flood(caller.Get(), kSenders, kFloodMs, pauseBegun.Get());
  FloodedCall call = {};
  call.ms = ElapsedMs([&call, request] { call.result = TdSetAppStatus(request, 0); });
  call.handledInCall = caller.SentToIt();
  EXPECT_TRUE(flood.Finish(kEndMs));
  return call;
}

TEST_F(SentMessages, FloodDuringTheExitWaitDoesNotStretchIt) {
  test_support::Standin standin({"--quit=linger"});
  ASSERT_TRUE(standin.Running());
  const FloodedCall call = CallDuringAFlood(TD_APP_STOP);
  EXPECT_EQ(call.result, TDERR_STOP_FAILED);
  EXPECT_GT(call.handledInCall, 0) << "the flood never reached the caller during the wait";
  // The exit wait lasts 6.1 s by the clock. A wait that counted its pauses lasted about 9 s
  // under this flood; the upper bound leaves a busy host 2.4 s over the wait's own time.
  EXPECT_GE(call.ms, 6000);
  EXPECT_LE(call.ms, 8500);
  EXPECT_TRUE(standin.Running());
}

TEST_F(SentMessages, FloodDuringTheStartWaitStillFindsALateWindow) {
  // The window comes while the flood goes on.
  SetStandinEnvironment("WINDOW_DELAY", "1000");
  const FloodedCall call = CallDuringAFlood(TD_APP_START);
  EXPECT_EQ(call.result, TD_OK);
  EXPECT_GT(call.handledInCall, 0) << "the flood never reached the caller during the wait";
  // The start wait would allow two minutes; a busy host gets one.
  EXPECT_LE(call.ms, 60000);
  EXPECT_EQ(ManagerWindows(), 1u);
  EXPECT_EQ(LaunchedCommandLines().size(), 1u);
}

// What the caller's window procedure did when the manager's broadcast reached it.
struct NestedCalls {
  bool made = false;
  TDRESULT appStatus = 0;
  TDRESULT otherThread = 0;
  TDRESULT check = 0;
  TDRESULT comm = 0;
  DWORD local = 0;
};

TEST_F(SentMessages, StopStartOrRestartAskedForInsideAWaitIsRefusedAndDoesNothing) {
  struct Row {
    const char* what;
    DWORD outer;
    // A manager that broadcasts before its window closes runs before the call (the exit wait
    // sees the broadcast); otherwise the library starts one that broadcasts before its window
    // exists (the start wait sees it).
    bool managerRuns;
    DWORD nested;
    // Made by another thread meanwhile, which is not inside: a request that finds what it
    // wants at its first look.
    DWORD otherThread;
    TDRESULT nestedCheck;  // TdCheckApiStatus inside: the broadcasting manager answers it
    size_t managersAfter;
    size_t launches;
  };
  const DWORD stop = TD_APP_STOP, start = TD_APP_START, restart = TD_APP_RESTART;
  const Row rows[] = {
      {"stop in the exit wait of a stop", stop, true, stop, start, TD_OK, 0, 0},
      {"start in the exit wait of a stop", stop, true, start, start, TD_OK, 0, 0},
      {"restart in the exit wait of a stop", stop, true, restart, start, TD_OK, 0, 0},
      {"stop in the exit wait of a restart", restart, true, stop, start, TD_OK, 1, 1},
      {"start in the exit wait of a restart", restart, true, start, start, TD_OK, 1, 1},
      {"restart in the exit wait of a restart", restart, true, restart, start, TD_OK, 1, 1},
      {"stop in the start wait", start, false, stop, stop, TDERR_NOT_RUNNING, 1, 1},
      {"start in the start wait", start, false, start, stop, TDERR_NOT_RUNNING, 1, 1},
      {"restart in the start wait", start, false, restart, stop, TDERR_NOT_RUNNING, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    if (row.managerRuns) environment_.Unset("TDSTANDIN_BROADCAST_BEFORE_WINDOW");
    else SetStandinEnvironment("BROADCAST_BEFORE_WINDOW", "1");

    NestedCalls nested;
    const UINT trigger = RegisterWindowMessageA(row.managerRuns ? kCloseBroadcast
                                                                : kStartupBroadcast);
    // Only the first broadcast asks: a second manager, which only a nested start would launch,
    // must not ask again.
    CallerWindow caller([&nested, &row, trigger](UINT message) {
      if (message != trigger || nested.made) return;
      nested.made = true;
      nested.appStatus = TdSetAppStatus(row.nested, TD_LAUNCH_D);
      std::thread other(
          [&nested, &row] { nested.otherThread = TdSetAppStatus(row.otherThread, 0); });
      other.join();
      nested.check = TdCheckApiStatus();
      nested.comm = TdGetCommStatus(TD_COMM_LOCAL, &nested.local);
    });
    ASSERT_NE(caller.Get(), nullptr);
    std::unique_ptr<test_support::Standin> running;
    if (row.managerRuns) {
      running.reset(new test_support::Standin({"--broadcast-before-close"}));
      ASSERT_TRUE(running->Running());
    }

    EXPECT_EQ(TdSetAppStatus(row.outer, TD_LAUNCH_V), TD_OK);
    EXPECT_TRUE(nested.made) << "the broadcast never reached the caller during the wait";
    EXPECT_EQ(nested.appStatus, kRefusedInside);
    EXPECT_EQ(nested.otherThread, TD_OK);
    EXPECT_EQ(nested.check, row.nestedCheck);
    EXPECT_EQ(nested.comm, TD_OK);
    EXPECT_EQ(nested.local, 1u);
    EXPECT_EQ(ManagerWindows(), row.managersAfter);
    EXPECT_EQ(LaunchedCommandLines(), Lines(row.launches, " -v"));
    if (running != nullptr) {
      // One quit, and the interface check from inside the wait.
      EXPECT_EQ(running->Messages(), (Lines{test_support::RequestLine(known::kQuit),
                                            test_support::RequestLine(known::kCheckApiStatus)}));
      EXPECT_TRUE(running->WaitForExit(kEndMs));
    }
  }
}

}  // namespace
}  // namespace process_control_test
