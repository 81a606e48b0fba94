// The eight request exports against no manager, a window that is not the manager's, the
// stand-in manager answering as told, and requests that do not reach the manager; what reached
// the manager is read from its record.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "known_names.h"
#include "manager_link/window_calls.h"
#include "registry_fixture.h"
#include "seam_checks.h"
#include "standin.h"
#include "tdapi.h"
#include "window_double.h"

namespace {

using test_support::MessageLine;
using test_support::RequestLine;
using test_support::Standin;
using test_support::WindowCall;
using test_support::WindowDouble;

using Lines = std::vector<std::string>;

constexpr DWORD kSentinel = 0xBDBDBDBD;

struct ExportRow {
  const char* name;
  TDRESULT (*call)();
  TDRESULT resultWithDefaultStandin;
  TDRESULT resultWhenTheReplyIs0;
  DWORD statusWhenTheReplyIs0;  // what TdGetSyncStatus stores; the others leave the sentinel
  std::string line;             // the one record line the export makes the stand-in write
};

DWORD g_syncStatus = kSentinel;

// Rows stay one per line, as wide as they need.
// clang-format off
const ExportRow kExports[] = {
    {"TdCheckApiStatus", [] { return TdCheckApiStatus(); }, TD_OK, TDERR_NOT_CONFIRMED, kSentinel, RequestLine(known::kCheckApiStatus)},
    {"TdGetSyncStatus", [] { return TdGetSyncStatus(&g_syncStatus); }, TD_OK, TD_OK, 0, RequestLine(known::kGetSyncStatus)},
    {"TdResetComm", [] { return TdResetComm(); }, TD_OK, TD_OK, kSentinel, RequestLine(known::kResetComm)},
    {"TdDisplayCustomDlg", [] { return TdDisplayCustomDlg(); }, TD_OK, TD_OK, kSentinel, RequestLine(known::kDisplayCustomDlg)},
    {"TdDisplaySetupDlg", [] { return TdDisplaySetupDlg(); }, TD_OK, TD_OK, kSentinel, RequestLine(known::kDisplaySetupDlg)},
    {"TdDisplayLog", [] { return TdDisplayLog(0x2A); }, TD_OK, TD_OK, kSentinel, RequestLine(known::kDisplayLog, 0x2A)},
    {"TdDisplayFileLink", [] { return TdDisplayFileLink(0x2A); }, TD_OK, TD_OK, kSentinel, RequestLine(known::kDisplayFileLink, 0x2A)},
    {"TdRefreshConduitInfo", [] { return TdRefreshConduitInfo(); }, 0, 0, kSentinel, RequestLine(known::kRefreshConduitInfo)},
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

// A window of the manager's class owned by a thread of this program, for a manager that does,
// at the moment that matters, what the stand-in cannot be told to do then. Its window
// procedure counts the requests it gets.
enum class Conduct {
  kClosesWhileQueued,    // destroys its window while a request waits in its thread's queue
  kClosesAnswering0,     // its window procedure destroys the window and answers 0
  kCallsBackAnswering0,  // its window procedure sends to the caller's window, then answers 0
};

class OwnManagerWindow {
 public:
  OwnManagerWindow(Conduct conduct, HWND caller) : conduct_(conduct), caller_(caller) {
    g_requests = 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = known::kManagerClass;
    registered_ = RegisterClassA(&windowClass) != 0;
    EXPECT_TRUE(registered_) << "error " << GetLastError();
    ready_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    release_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (registered_ && ready_ != nullptr && release_ != nullptr) {
      thread_.reset(CreateThread(nullptr, 0, &Own, this, 0, nullptr));
      EXPECT_EQ(WaitForSingleObject(ready_.get(), kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
    }
  }
  // The window goes, and the thread ends, once the test is done with them.
  ~OwnManagerWindow() {
    if (thread_ != nullptr) {
      SetEvent(release_.get());
      EXPECT_EQ(WaitForSingleObject(thread_.get(), kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
    }
    if (registered_) UnregisterClassA(known::kManagerClass, GetModuleHandleA(nullptr));
  }
  OwnManagerWindow(const OwnManagerWindow&) = delete;
  OwnManagerWindow& operator=(const OwnManagerWindow&) = delete;

  bool Open() const { return window_ != nullptr && IsWindow(window_); }
  static LONG Requests() { return g_requests; }

 private:
  static constexpr DWORD kBoundMs = 60000;  // only a test that sends nothing meets it

  struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  using Handle = std::unique_ptr<void, HandleCloser>;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != known::kRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    InterlockedIncrement(&g_requests);
    auto self = reinterpret_cast<OwnManagerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self->conduct_ == Conduct::kCallsBackAnswering0) SendMessageA(self->caller_, WM_USER, 0, 0);
    else DestroyWindow(window);
    return 0;
  }

  static DWORD WINAPI Own(void* context) {
    auto self = static_cast<OwnManagerWindow*>(context);
    HWND window = CreateWindowExA(0, known::kManagerClass, nullptr, WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr)
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    SetEvent(self->ready_.get());
    if (window == nullptr) return 1;
    // Waiting for the request does not deliver it; peeking does, to whatever is left of the
    // window.
    // cppcheck-suppress nullPointer ; with a count of 0 no handle array is read
    MsgWaitForMultipleObjectsEx(0, nullptr, kBoundMs, QS_SENDMESSAGE, 0);
    if (self->conduct_ == Conduct::kClosesWhileQueued) DestroyWindow(window);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    WaitForSingleObject(self->release_.get(), kBoundMs);
    if (IsWindow(window)) DestroyWindow(window);
    return 0;
  }

  static LONG g_requests;
  Conduct conduct_;
  HWND caller_;
  bool registered_ = false;
  HWND window_ = nullptr;
  Handle ready_;
  Handle release_;
  Handle thread_;
};

LONG OwnManagerWindow::g_requests = 0;

// However the request fails to reach an answering manager, each export reports the manager as
// not running and leaves what it would store alone: a reply that never came is not one of 0.
TEST_F(RequestExports, RequestThatIsNotDeliveredReportsNotRunning) {
  enum class Failure { kRefused, kGoneBeforeTheSend, kOwnWindow };
  struct Row {
    const char* what;
    Failure failure;
    Conduct conduct;    // of the own window
    LONG requestsSeen;  // by its window procedure
  };
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const Row rows[] = {
      {"send refused as User Interface Privilege Isolation refuses it", Failure::kRefused, {}, 0},
      {"window destroyed before the send", Failure::kGoneBeforeTheSend, {}, 0},
      {"window destroyed while the request waits in its queue", Failure::kOwnWindow, Conduct::kClosesWhileQueued, 0},
      {"window destroyed by its window procedure, which answers 0", Failure::kOwnWindow, Conduct::kClosesAnswering0, 1},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The stand-in of a row receives nothing: one serves all the exports, and what it received
    // by the end of each is still nothing.
    std::unique_ptr<Standin> standin;
    if (row.failure != Failure::kOwnWindow) {
      standin.reset(new Standin());
      ASSERT_TRUE(standin->Running());
    }
    for (const ExportRow& exportRow : kExports) {
      SCOPED_TRACE(exportRow.name);
      g_syncStatus = kSentinel;
      WindowDouble windows;
      std::unique_ptr<OwnManagerWindow> own;
      if (row.failure == Failure::kOwnWindow) {
        own.reset(new OwnManagerWindow(row.conduct, nullptr));
        ASSERT_TRUE(own->Open());
      } else {
        ASSERT_TRUE(standin->Running());
        if (row.failure == Failure::kRefused)
          windows.Refuse(WindowCall::kSend, ERROR_ACCESS_DENIED);
        else windows.HandOutGoneWindow();
      }
      EXPECT_EQ(exportRow.call(), TDERR_NOT_RUNNING);
      EXPECT_EQ(g_syncStatus, kSentinel);
      EXPECT_EQ(windows.CallsOf(WindowCall::kFind), 1);
      EXPECT_EQ(windows.CallsOf(WindowCall::kSend), 1);
      if (standin != nullptr) {
        // The lookup handed out the manager's window, or the one that had gone.
        const HWND handedOut = row.failure == Failure::kRefused ? standin->Window()
                                                                : windows.GoneWindow();
        EXPECT_EQ(windows.HandedOut(), std::vector<HWND>{handedOut});
        EXPECT_EQ(standin->Messages(), Lines{});
        EXPECT_TRUE(standin->Running());
      }
      own.reset();
      EXPECT_EQ(OwnManagerWindow::Requests(), row.requestsSeen);
    }
  }
}

LONG g_callerCalls = 0;

// A window procedure of the caller's that leaves an error behind, as any may.
LRESULT CALLBACK CallerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER) return DefWindowProcA(window, message, wParam, lParam);
  ++g_callerCalls;
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

// A manager that answers 0 has answered, even when it sends to the caller's window before it
// does and the caller's window procedure, run on the caller's thread during the send, leaves
// the error behind that a refused send would.
TEST_F(RequestExports, AnswerOf0IsAReplyWhateverTheCallersWindowsDoMeanwhile) {
  constexpr char kCallerClass[] = "TdapiTestCaller";
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &CallerWindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kCallerClass;
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND caller = CreateWindowExA(0, kCallerClass, nullptr, WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(caller, nullptr);
  for (const ExportRow& exportRow : kExports) {
    SCOPED_TRACE(exportRow.name);
    g_syncStatus = kSentinel;
    g_callerCalls = 0;
    {
      OwnManagerWindow own(Conduct::kCallsBackAnswering0, caller);
      ASSERT_TRUE(own.Open());
      EXPECT_EQ(exportRow.call(), exportRow.resultWhenTheReplyIs0);
      EXPECT_EQ(g_callerCalls, 1);
      EXPECT_TRUE(own.Open());
    }
    EXPECT_EQ(OwnManagerWindow::Requests(), 1);
    EXPECT_EQ(g_syncStatus, exportRow.statusWhenTheReplyIs0);
  }
  DestroyWindow(caller);
  UnregisterClassA(kCallerClass, windowClass.hInstance);
}

// A manager that answers within the hang limit is waited for, even one that takes no other
// message meanwhile. A lower bound only: a busy host makes the answer later, never sooner.
TEST_F(RequestExports, SlowAnswerIsWaitedFor) {
  Standin standin({"--reply-delay=1500"});
  ASSERT_TRUE(standin.Running());
  DWORD start = GetTickCount();
  EXPECT_EQ(TdCheckApiStatus(), TD_OK);
  EXPECT_GE(GetTickCount() - start, 1000u);
  EXPECT_EQ(standin.Messages(), Lines{RequestLine(known::kCheckApiStatus)});
}

// The system's send tells a send that failed from a reply: one to a window that has gone fails,
// says why and leaves the reply alone; a window procedure's 0 is a reply.
TEST(WindowCallsSeam, SystemSendTellsAFailedSendFromAReplyOf0) {
  const manager_link::WindowCalls& system = manager_link::SystemWindowCalls();
  HWND window = CreateWindowExA(0, "Static", nullptr, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const LRESULT untouched = static_cast<LRESULT>(kSentinel);
  LRESULT reply = untouched;
  EXPECT_TRUE(system.send(window, known::kRequestMessage, known::kCheckApiStatus, 0, &reply));
  EXPECT_EQ(reply, 0);
  EXPECT_TRUE(system.exists(window));
  DestroyWindow(window);
  reply = untouched;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(system.send(window, known::kRequestMessage, known::kCheckApiStatus, 0, &reply));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(reply, untouched);
  EXPECT_FALSE(system.exists(window));
}

TEST(WindowCallsSeam, NullPutsTheSystemTableBack) {
  const manager_link::WindowCalls* system = test_support::CheckSeamSwitch(
      &manager_link::CurrentWindowCalls, &manager_link::ReplaceWindowCalls);
  EXPECT_EQ(system, &manager_link::SystemWindowCalls());
  EXPECT_NE(system->find, nullptr);
  EXPECT_NE(system->send, nullptr);
  EXPECT_NE(system->exists, nullptr);
}

}  // namespace
