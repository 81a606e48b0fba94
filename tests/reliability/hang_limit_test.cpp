// A manager whose window exists but whose thread takes no messages: every export that sends to
// it gives up after the hang limit and says so in its result, nothing stored and nothing done
// blind. The outcomes of every such export are shown twice: through the window calls' double,
// which makes the send give up at once as the system's does after the limit (ERROR_TIMEOUT), and
// against the stand-in started with --hang, with the real limit, every export on a thread of its
// own side by side, so that the whole table costs one limit. A manager that goes on taking
// messages while it holds a request is shown apart: the platform decides whether it is waited
// for (see BusyManager).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdapi.h"
#include "wait_double.h"
#include "window_double.h"

namespace {

using test_support::RequestLine;
using test_support::Standin;
using test_support::WaitCall;
using test_support::WindowCall;
using test_support::WindowDouble;
using Lines = std::vector<std::string>;

constexpr DWORD kSentinel = 0xBDBDBDBD;
// A send that gives up after the limit may end a little early by the clocks' granularity, and
// late by however busy the machine is.
constexpr DWORD kAtLeastMs = known::kHangLimitMs - 1000;
constexpr DWORD kWellWithinMs = 2 * known::kHangLimitMs;

DWORD g_syncStatus = kSentinel;

struct HangRow {
  const char* name;
  TDRESULT (*call)();
  TDRESULT expected;
  bool writesUsb;  // "State" = 1 is written before the reset that is not answered; otherwise no
                   // setting is written and nothing stored through a pointer
};

// Rows stay one per line, as wide as they need.
// clang-format off
const HangRow kHangRows[] = {
    {"TdCheckApiStatus", [] { return TdCheckApiStatus(); }, TDERR_NOT_CONFIRMED, false},
    {"TdGetSyncStatus", [] { return TdGetSyncStatus(&g_syncStatus); }, TDERR_NOT_CONFIRMED, false},
    {"TdResetComm", [] { return TdResetComm(); }, TDERR_NOT_CONFIRMED, false},
    {"TdDisplayCustomDlg", [] { return TdDisplayCustomDlg(); }, TDERR_NOT_CONFIRMED, false},
    {"TdDisplaySetupDlg", [] { return TdDisplaySetupDlg(); }, TDERR_NOT_CONFIRMED, false},
    {"TdDisplayLog", [] { return TdDisplayLog(0x2A); }, TDERR_NOT_CONFIRMED, false},
    {"TdDisplayFileLink", [] { return TdDisplayFileLink(0x2A); }, TDERR_NOT_CONFIRMED, false},
    {"TdRefreshConduitInfo", [] { return TdRefreshConduitInfo(); }, TDERR_NOT_CONFIRMED, false},
    {"TdSetCommStatus, modem on", [] { return TdSetCommStatus(TD_COMM_MODEM, TD_COMM_ON); }, TDERR_NOT_CONFIRMED, false},
    {"TdSetCommStatus, local off", [] { return TdSetCommStatus(TD_COMM_LOCAL, TD_COMM_OFF); }, TDERR_NOT_CONFIRMED, false},
    {"TdSetCommStatus, usb on", [] { return TdSetCommStatus(TD_COMM_USB, TD_COMM_ON); }, TDERR_NOT_CONFIRMED, true},
    {"TdSetAppStatus, stop", [] { return TdSetAppStatus(TD_APP_STOP, 0); }, TDERR_STOP_FAILED, false},
    {"TdSetAppStatus, restart", [] { return TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_V); }, TDERR_STOP_FAILED, false},
};
// clang-format on

// A path that names the stand-in, so that a restart that went on to start would launch one.
void StorePathToAStandin() {
  const std::string path = test_support::StandinPath();
  test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_SZ, path.c_str(),
                             static_cast<DWORD>(path.size() + 1));
}

bool UserValueExists(const char* section, const char* name) {
  DWORD type = REG_NONE;
  std::string data;
  return test_support::GetUserValue(section, name, &type, &data);
}

// No setting written but the USB state where the row writes it, nothing stored for the caller.
void ExpectLeft(bool writesUsb) {
  EXPECT_FALSE(UserValueExists(known::kManagerSection, known::kModemValue));
  EXPECT_FALSE(UserValueExists(known::kManagerSection, known::kLocalValue));
  EXPECT_EQ(g_syncStatus, kSentinel);
  if (!writesUsb) {
    EXPECT_FALSE(UserValueExists(known::kUsbSection, known::kUsbValue));
    return;
  }
  DWORD type = REG_NONE;
  std::string data;
  ASSERT_TRUE(test_support::GetUserValue(known::kUsbSection, known::kUsbValue, &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));
}

std::vector<DWORD> ChildStandins() {
  return test_support::ChildProcessIds(test_support::kStandinExe);
}

class HangLimit : public test_support::ManagerFixture {};

TEST(HangLimitConstant, IsThirtySeconds) { EXPECT_EQ(TD_HANG_LIMIT_MS, known::kHangLimitMs); }

// The send gives up as the system's does after the limit: with ERROR_TIMEOUT, the window still
// there. The rows run one after the other, at once.
TEST_F(HangLimit, EveryExportThatSendsTellsASendThatGaveUp) {
  for (const HangRow& row : kHangRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    StorePathToAStandin();
    g_syncStatus = kSentinel;
    Standin standin;
    ASSERT_TRUE(standin.Running());
    {
      WindowDouble windows;
      windows.Refuse(WindowCall::kSend, ERROR_TIMEOUT);
      test_support::WaitDouble waits(test_support::RealLooks());
      EXPECT_EQ(row.call(), row.expected);
      EXPECT_EQ(windows.CallsOf(WindowCall::kSend), 1) << "sent again, or sent nothing";
      EXPECT_EQ(waits.CallsOf(WaitCall::kPause), 0) << "waited for a manager that did not answer";
    }
    ExpectLeft(row.writesUsb);
    EXPECT_TRUE(standin.Running());
    EXPECT_EQ(standin.Messages(), Lines{});
    EXPECT_EQ(ChildStandins(), std::vector<DWORD>{standin.ProcessId()}) << "a manager was started";
  }
}

// The same timeout from a window that has gone by the time the send gives up is a window gone,
// as any failed send to a window that no longer exists.
TEST_F(HangLimit, ASendThatGaveUpOnAWindowThatWentIsNotRunning) {
  WindowDouble windows;
  windows.HandOutGoneWindow();
  windows.Refuse(WindowCall::kSend, ERROR_TIMEOUT);
  EXPECT_EQ(TdCheckApiStatus(), TDERR_NOT_RUNNING);
}

// ---------------------------------------------------------------------------------------------
// The real limit, against the stand-in whose window takes no messages.

struct HungCall {
  const HangRow* row;
  TDRESULT result = kSentinel;
  DWORD tookMs = 0;
};

DWORD WINAPI RunHungCall(void* context) {
  auto* call = static_cast<HungCall*>(context);
  DWORD start = GetTickCount();
  call->result = call->row->call();
  call->tookMs = GetTickCount() - start;
  return 0;
}

class HungManager : public test_support::ManagerFixture {};

TEST_F(HungManager, EveryExportThatSendsGivesUpAfterTheLimit) {
  StorePathToAStandin();
  g_syncStatus = kSentinel;
  Standin hung({"--hang"});
  ASSERT_TRUE(hung.Running());
  std::vector<HungCall> calls;
  for (const HangRow& row : kHangRows) calls.push_back(HungCall{&row});
  std::vector<HANDLE> threads;
  for (HungCall& call : calls) {
    HANDLE thread = CreateThread(nullptr, 0, RunHungCall, &call, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    if (thread != nullptr) threads.push_back(thread);
  }
  bool finished = true;
  for (HANDLE thread : threads) {
    // Bounded far beyond the limit: a call that never returns fails here, not by a hung test.
    finished &= WaitForSingleObject(thread, 3 * known::kHangLimitMs) == WAIT_OBJECT_0;
  }
  if (!finished) hung.End();  // releases any call still waiting for it
  for (HANDLE thread : threads) {
    EXPECT_EQ(WaitForSingleObject(thread, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
  }
  EXPECT_TRUE(finished) << "a call outlasted three limits";
  for (const HungCall& call : calls) {
    SCOPED_TRACE(call.row->name);
    EXPECT_EQ(call.result, call.row->expected);
    EXPECT_GE(call.tookMs, kAtLeastMs) << "gave up before the limit";
    EXPECT_LT(call.tookMs, kWellWithinMs);
  }
  // The settings rows are apart from one another, so what they left is checked at once.
  ExpectLeft(true);
  // It took none of them, runs on, and nothing was started beside it.
  EXPECT_EQ(hung.Messages(), Lines{});
  EXPECT_TRUE(hung.Running());
  EXPECT_EQ(ChildStandins(), std::vector<DWORD>{hung.ProcessId()});
  hung.End();
  EXPECT_FALSE(hung.Running());
}

// ---------------------------------------------------------------------------------------------
// A manager that holds a request for longer than the limit while it goes on taking messages, as
// one does that shows a dialog from inside the request. The library asks the system to wait for
// it (SMTO_NOTIMEOUTIFNOTHUNG), and Windows does. Wine does not honour the flag: its send gives
// up after the limit whether or not the manager takes messages meanwhile, with ERROR_TIMEOUT,
// and the library reports that as it does a hung manager. The row expects what the platform it
// runs on does, so that a Wine that honours the flag fails it and the README's note is mended.

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class BusyManager : public test_support::ManagerFixture {};

TEST_F(BusyManager, OneThatTakesMessagesWhileItHoldsARequestPastTheLimit) {
  // Held for twice the limit, so that a send given up at the limit ends well before the hold
  // even on a busy machine; ending the stand-in ends the hold.
  const DWORD holdMs = 2 * known::kHangLimitMs;
  Standin busy({"--busy-reply=" + std::to_string(holdMs)});
  ASSERT_TRUE(busy.Running());
  DWORD start = GetTickCount();
  TDRESULT result = TdDisplaySetupDlg();
  DWORD tookMs = GetTickCount() - start;
  EXPECT_EQ(busy.Messages(), Lines{RequestLine(known::kDisplaySetupDlg)});
  if (RunsUnderWine()) {
    EXPECT_EQ(result, TDERR_NOT_CONFIRMED);
    EXPECT_GE(tookMs, kAtLeastMs);
    EXPECT_LT(tookMs, holdMs) << "Wine waited for a manager that takes messages: mend the README";
  } else {
    EXPECT_EQ(result, TD_OK);
    EXPECT_GE(tookMs, holdMs - 1000);
  }
  // It took messages all along.
  DWORD_PTR nothing = 0;
  EXPECT_NE(SendMessageTimeoutA(busy.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000, &nothing),
            0);
  busy.End();
}

// Held for less than the limit, it is waited for on every platform, and its answer counts.
TEST_F(BusyManager, OneThatTakesMessagesWhileItHoldsARequestIsWaitedForWithinTheLimit) {
  Standin busy({"--busy-reply=3000", "--sync-reply=7"});
  ASSERT_TRUE(busy.Running());
  DWORD status = kSentinel;
  DWORD start = GetTickCount();
  EXPECT_EQ(TdGetSyncStatus(&status), TD_OK);
  EXPECT_GE(GetTickCount() - start, 2900u);
  EXPECT_EQ(status, 1u);
}

}  // namespace
