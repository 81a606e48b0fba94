// The eight request exports against no manager, a window that is not the manager's, and the
// stand-in manager answering as told; what reached the manager is read from its record.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "known_names.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdapi.h"

namespace {

using test_support::MessageLine;
using test_support::RequestLine;
using test_support::Standin;

using Lines = std::vector<std::string>;

constexpr DWORD kSentinel = 0xBDBDBDBD;

struct ExportRow {
  const char* name;
  TDRESULT (*call)();
  TDRESULT resultWithDefaultStandin;
  std::string line;  // the one record line the export makes the stand-in write
};

DWORD g_syncStatus = kSentinel;

// Rows stay one per line, as wide as they need.
// clang-format off
const ExportRow kExports[] = {
    {"TdCheckApiStatus", [] { return TdCheckApiStatus(); }, TD_OK, RequestLine(known::kCheckApiStatus)},
    {"TdGetSyncStatus", [] { return TdGetSyncStatus(&g_syncStatus); }, TD_OK, RequestLine(known::kGetSyncStatus)},
    {"TdResetComm", [] { return TdResetComm(); }, TD_OK, RequestLine(known::kResetComm)},
    {"TdDisplayCustomDlg", [] { return TdDisplayCustomDlg(); }, TD_OK, RequestLine(known::kDisplayCustomDlg)},
    {"TdDisplaySetupDlg", [] { return TdDisplaySetupDlg(); }, TD_OK, RequestLine(known::kDisplaySetupDlg)},
    {"TdDisplayLog", [] { return TdDisplayLog(0x2A); }, TD_OK, RequestLine(known::kDisplayLog, 0x2A)},
    {"TdDisplayFileLink", [] { return TdDisplayFileLink(0x2A); }, TD_OK, RequestLine(known::kDisplayFileLink, 0x2A)},
    {"TdRefreshConduitInfo", [] { return TdRefreshConduitInfo(); }, 0, RequestLine(known::kRefreshConduitInfo)},
};
// clang-format on

class RequestExports : public test_support::ManagerFixture {};

TEST_F(RequestExports, WithoutManagerEveryExportReportsNotRunning) {
  for (const ExportRow& row : kExports) {
    SCOPED_TRACE(row.name);
    g_syncStatus = kSentinel;
    EXPECT_EQ(row.call(), TDERR_NOT_RUNNING);
    EXPECT_EQ(g_syncStatus, kSentinel);
  }
  EXPECT_EQ(TdGetSyncStatus(nullptr), TDERR_NULL_POINTER);
}

TEST_F(RequestExports, NullSyncStatusPointerIsRefusedBeforeAnythingIsSent) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  EXPECT_EQ(TdGetSyncStatus(nullptr), TDERR_NULL_POINTER);
  EXPECT_EQ(standin.Messages(), Lines{});
}

TEST_F(RequestExports, EachExportSendsExactlyItsOneRequest) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  Lines expected;
  for (const ExportRow& row : kExports) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), row.resultWithDefaultStandin);
    expected.push_back(row.line);
    EXPECT_EQ(standin.Messages(), expected);
  }
  EXPECT_TRUE(standin.Running());
}

TEST_F(RequestExports, WindowsThatAreNotTheManagersMainWindowDoNotCount) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  for (const char* name : {"Wrenfiel", "Wrenfield2", known::kManagerClass}) {
    windowClass.lpszClassName = name;
    ASSERT_NE(RegisterClassA(&windowClass), 0) << name;
  }
  struct WindowRow {
    const char* what;
    const char* className;
    const char* title;
    bool child;
  };
  const WindowRow rows[] = {
      {"a shorter class", "Wrenfiel", nullptr, false},
      {"a longer class", "Wrenfield2", nullptr, false},
      {"the class name as title", "Static", known::kManagerClass, false},
      {"the class on a child window", known::kManagerClass, nullptr, true},
  };
  HWND parent = CreateWindowExA(0, "Static", "parent", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, instance, nullptr);
  ASSERT_NE(parent, nullptr);
  for (const WindowRow& row : rows) {
    SCOPED_TRACE(row.what);
    HWND window = CreateWindowExA(0, row.className, row.title, row.child ? WS_CHILD : WS_OVERLAPPED,
                                  0, 0, 10, 10, row.child ? parent : nullptr, nullptr, instance,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    for (const ExportRow& exportRow : kExports) {
      SCOPED_TRACE(exportRow.name);
      EXPECT_EQ(exportRow.call(), TDERR_NOT_RUNNING);
    }
    DestroyWindow(window);
  }
  DestroyWindow(parent);
  for (const char* name : {"Wrenfiel", "Wrenfield2", known::kManagerClass})
    UnregisterClassA(name, instance);
}

TEST_F(RequestExports, CheckApiStatusAcceptsOnlyTheAcknowledgement) {
  struct Row {
    const char* reply;
    TDRESULT expected;
  };
  const Row rows[] = {
      {"0xBEC5", TD_OK},
      {"0", TDERR_NOT_CONFIRMED},
      {"1", TDERR_NOT_CONFIRMED},
      {"0xBEC4", TDERR_NOT_CONFIRMED},
      {"0x1BEC5", TDERR_NOT_CONFIRMED},  // the acknowledgement in the low bits only
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    Standin standin({std::string("--check-reply=") + row.reply});
    ASSERT_TRUE(standin.Running());
    EXPECT_EQ(TdCheckApiStatus(), row.expected);
  }
}

TEST_F(RequestExports, SyncStatusIsOneForAnyNonZeroReply) {
  struct Row {
    const char* reply;
    DWORD expected;
  };
  const Row rows[] = {{"0", 0}, {"7", 1}, {"1", 1}, {"0x80000000", 1}, {"0xFFFFFFFF", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    Standin standin({std::string("--sync-reply=") + row.reply});
    ASSERT_TRUE(standin.Running());
    DWORD status = kSentinel;
    EXPECT_EQ(TdGetSyncStatus(&status), TD_OK);
    EXPECT_EQ(status, row.expected);
  }
}

TEST_F(RequestExports, RefreshConduitInfoReturnsTheReplyItself) {
  struct Row {
    const char* reply;
    TDRESULT expected;
  };
  const Row rows[] = {
      {"5", 5},
      {"0", 0},
      {"0x10000001", TDERR_NOT_RUNNING},  // indistinguishable from the code, as documented
      {"0xFFFFFFFF", 0xFFFFFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    Standin standin({std::string("--refresh-reply=") + row.reply});
    ASSERT_TRUE(standin.Running());
    EXPECT_EQ(TdRefreshConduitInfo(), row.expected);
  }
}

TEST_F(RequestExports, CallerValuesReachTheManagerUnchanged) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  const DWORD values[] = {0, 1, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  Lines expected;
  for (DWORD value : values) {
    EXPECT_EQ(TdDisplayLog(value), TD_OK);
    EXPECT_EQ(TdDisplayFileLink(value), TD_OK);
    // Zero-extended: a 64-bit build must not turn 0xFFFFFFFF into -1.
    LPARAM lParam = static_cast<LPARAM>(static_cast<ULONG_PTR>(value));
    expected.push_back(RequestLine(known::kDisplayLog, lParam));
    expected.push_back(RequestLine(known::kDisplayFileLink, lParam));
  }
  EXPECT_EQ(standin.Messages(), expected);
  // The record's own spelling of the extreme value, independent of MessageLine.
  EXPECT_EQ(expected[expected.size() - 2], "msg 0xBEC5 0x6 0xFFFFFFFF");
}

}  // namespace
