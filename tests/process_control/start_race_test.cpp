// Starts that come together from several processes of the session leave one manager: the
// first launches it, the others wait for its start and find its window. A start lock left
// behind by a process that ended holding it is taken over.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "caller_window.h"
#include "child_processes.h"
#include "common/win32_holders.h"
#include "known_names.h"
#include "launch_fixture.h"
#include "module_path.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::ElapsedMs;
using test_support::LaunchFixture;
using test_support::TextPath;

constexpr DWORD kBoundMs = 240000;
constexpr char kCallerExe[] = "start_caller.exe";

// A name of this test process's own, for the named objects of one row.
std::string ObjectName(const char* what, int row) {
  return "Local\\tdapi-race-" + std::to_string(GetCurrentProcessId()) + "-" + what + "-" +
         std::to_string(row);
}

class StartRace : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
    // The window comes a while after the process starts, so that every caller looks for it
    // while the first manager is still on its way.
    SetStandinEnvironment("WINDOW_DELAY", "300");
  }
  void TearDown() override {
    EndManagers();
    LaunchFixture::TearDown();
  }

  // The stand-ins are the callers' children, not this process's.
  static std::vector<DWORD> Managers() {
    return test_support::ProcessIdsOf(test_support::kStandinExe);
  }
  void EndManagers() {
    for (DWORD id : Managers()) EXPECT_TRUE(test_support::EndProcessById(id, 60000));
    test_support::EndStrayManagers();
    EndLaunches();
  }

  // Starts the caller program with arguments.
  static bool StartCaller(const std::string& arguments, win32::UniqueProcessInformation* caller) {
    const std::string program = test_support::BinPath(kCallerExe);
    return test_support::StartChild(program, std::string(kCallerExe) + " " + arguments, {}, caller);
  }

  // The caller's exit code once it has ended; a caller still running is ended and fails.
  static DWORD EndOf(const win32::UniqueProcessInformation& caller) {
    if (WaitForSingleObject(caller.Process(), kBoundMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "caller " << caller.ProcessId() << " still runs";
      TerminateProcess(caller.Process(), 1);
      WaitForSingleObject(caller.Process(), 60000);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(caller.Process(), &code);
    return code;
  }
};

TEST_F(StartRace, CallersReleasedTogetherLeaveOneManager) {
  int row = 0;
  for (int callers : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(callers) + " callers");
    ++row;
    EndManagers();
    const std::string releaseName = ObjectName("release", row);
    const std::string readyName = ObjectName("ready", row);
    win32::UniqueHandle release(CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str()));
    win32::UniqueHandle ready(CreateSemaphoreA(nullptr, 0, callers, readyName.c_str()));
    ASSERT_TRUE(release && ready);
    std::vector<win32::UniqueProcessInformation> started(static_cast<size_t>(callers));
    for (win32::UniqueProcessInformation& caller : started) {
      ASSERT_TRUE(StartCaller("start " + releaseName + " " + readyName, &caller))
          << "error " << GetLastError();
    }
    // Every caller waits at the event before it is set.
    for (int i = 0; i < callers; ++i) {
      ASSERT_EQ(WaitForSingleObject(ready.Get(), kBoundMs), WAIT_OBJECT_0);
    }
    SetEvent(release.Get());
    for (const win32::UniqueProcessInformation& caller : started) {
      EXPECT_EQ(EndOf(caller), static_cast<DWORD>(TD_OK)) << "caller " << caller.ProcessId();
    }
    EXPECT_EQ(Managers().size(), 1u);
    EXPECT_EQ(LaunchedCommandLines().size(), 1u);
    EXPECT_NE(FindWindowA(known::kManagerClass, nullptr), nullptr);
  }
}

// The lock as another process holds it: one that ends holding it leaves it abandoned, which the
// start takes over at once; one that gives it back after a while is waited for.
TEST_F(StartRace, LockHeldByAnotherProcess) {
  struct Row {
    const char* what;
    const char* holding;  // how the holder holds it
    long long atLeastMs;  // how long the start waits for the lock
  };
  const Row rows[] = {
      {"abandoned by a holder that ended", "die", 0},
      {"given back after a second", "1000", 900},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndManagers();
    const std::string readyName = ObjectName("held", ++number);
    win32::UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
    ASSERT_TRUE(ready);
    win32::UniqueProcessInformation holder;
    ASSERT_TRUE(StartCaller("hold " + readyName + " " + row.holding, &holder));
    ASSERT_EQ(WaitForSingleObject(ready.Get(), kBoundMs), WAIT_OBJECT_0);
    TDRESULT result = 0;
    const long long ms = ElapsedMs([&] { result = TdSetAppStatus(TD_APP_START, 0); });
    EXPECT_EQ(result, TD_OK);
    EXPECT_GE(ms, row.atLeastMs);
    // Far below the two minutes that a lock never given back would hold the start.
    EXPECT_LT(ms, 60000);
    EXPECT_EQ(LaunchedCommandLines().size(), 1u);
    EXPECT_EQ(EndOf(holder), 0u);
  }
}

// A caller with a window stays reachable while it waits for the lock: a message sent to its
// window meanwhile is answered long before the holder gives the lock back.
TEST_F(StartRace, WaitForTheLockHandlesSentMessages) {
  CallerWindow caller;
  ASSERT_NE(caller.Get(), nullptr);
  const std::string readyName = ObjectName("held-sent", 1);
  win32::UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
  win32::UniqueHandle begin(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(ready && begin);
  win32::UniqueProcessInformation holder;
  // The lock stays taken for 4 s; the send gives up after 2 s.
  ASSERT_TRUE(StartCaller("hold " + readyName + " 4000", &holder));
  ASSERT_EQ(WaitForSingleObject(ready.Get(), kBoundMs), WAIT_OBJECT_0);
  bool answered = false;
  HWND window = caller.Get();
  std::thread sender([&] {
    WaitForSingleObject(begin.Get(), kBoundMs);
    Sleep(200);
    DWORD_PTR reply = 0;
    answered = SendMessageTimeoutA(window, WM_APP + 9, 0, 0, SMTO_NORMAL, 2000, &reply) != 0;
  });
  SetEvent(begin.Get());
  EXPECT_EQ(TdSetAppStatus(TD_APP_START, 0), TD_OK);
  sender.join();
  EXPECT_TRUE(answered) << "the send to the caller's window was not taken during the wait";
  EXPECT_GE(caller.SentToIt(), 1);
  EXPECT_EQ(LaunchedCommandLines().size(), 1u);
  EXPECT_EQ(EndOf(holder), 0u);
}

}  // namespace
}  // namespace process_control_test
