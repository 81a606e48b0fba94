// What the desktop does around a call: messages sent to the caller while it waits, a manager
// window that goes while a request is on its way, a manager that takes no messages, and one of
// higher integrity than the caller.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cases.h"
#include "common/win32_holders.h"
#include "manager_names.h"
#include "platform_facts.h"

namespace selftest {
namespace {

constexpr char kCallerClass[] = "tdapi-selftest caller";
constexpr UINT kBurstMessage = WM_APP + 1;
constexpr int kBurst = 200;
// A send to a thread that takes its messages returns within moments; the bounds are for a
// machine under load, far beyond that.
constexpr DWORD kSendBoundMs = 60000;
constexpr DWORD kThreadBoundMs = 60000;
// How long a request to a hung or busy manager is given: the library's hang limit and as much
// again; one that has not returned by then has not kept its limit.
constexpr DWORD kRequestCapMs = 2 * TD_HANG_LIMIT_MS;
// A manager that holds a request this much longer than the hang limit, taking messages
// meanwhile, is waited for: it is not hung.
constexpr DWORD kBusyBeyondLimitMs = 5000;

std::atomic<bool> g_inCall{false};
std::atomic<int> g_handledInCall{0};
std::atomic<int> g_handledAfter{0};

LRESULT CALLBACK CallerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBurstMessage) {
    (g_inCall ? g_handledInCall : g_handledAfter)++;
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window class of this process, registered once.
bool Register(const char* name, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

struct Burst {
  HWND target;
  HANDLE go;
  int delivered;
};

DWORD WINAPI SendBurst(void* parameter) {
  auto* burst = static_cast<Burst*>(parameter);
  JoinCaseDesktop();
  if (WaitForSingleObject(burst->go, kThreadBoundMs) != WAIT_OBJECT_0) return 1;
  for (int i = 0; i < kBurst; ++i) {
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutA(burst->target, kBurstMessage, static_cast<WPARAM>(i), 0, SMTO_NORMAL,
                            kSendBoundMs, &reply) != 0 &&
        reply == 1) {
      ++burst->delivered;
    }
  }
  return 0;
}

// Handles what is sent to this thread until thread ends, bounded.
bool PumpUntil(HANDLE thread) {
  const DWORD began = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - began;
    if (waited >= kThreadBoundMs) return false;
    DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, kThreadBoundMs - waited,
                                           QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// A manager window of this process whose procedure closes it when a request arrives and then
// answers 0: the request is on its way when the window goes.
LRESULT CALLBACK VanishingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == manager_names::kManagerRequestMessage) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI RunVanishingWindow(void* ready) {
  JoinCaseDesktop();
  HWND window = CreateWindowExA(0, manager_names::kManagerWindowClass, "", WS_OVERLAPPED, 0, 0, 0,
                                0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetEvent(static_cast<HANDLE>(ready));
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

struct BoundedCall {
  TDRESULT result = TD_OK;
  DWORD tookMs = 0;
};

DWORD WINAPI CallCheckApiStatus(void* parameter) {
  JoinCaseDesktop();
  auto* call = static_cast<BoundedCall*>(parameter);
  const DWORD began = GetTickCount();
  call->result = TdCheckApiStatus();
  call->tookMs = GetTickCount() - began;
  return 0;
}

// What the caller of low integrity got from each request of kRequestRows.
struct LowCaller {
  TDRESULT results[kRequestCount] = {};
};

// This program again, as a caller of low integrity (this process's token with the low
// mandatory label) on this desktop, making each request once and printing its result. False,
// with why, when the system would not start it or it did not report.
bool RunLowCaller(LowCaller* caller, std::string* why) {
  win32::UniqueHandle token;
  win32::UniqueHandle low;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT | TOKEN_ASSIGN_PRIMARY,
                        token.Receive()) ||
      !DuplicateTokenEx(token.Get(), 0, nullptr, SecurityImpersonation, TokenPrimary,
                        low.Receive())) {
    *why = "no token to lower (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID sid = nullptr;
  if (!AllocateAndInitializeSid(&authority, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0,
                                &sid)) {
    *why = "no low label (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  TOKEN_MANDATORY_LABEL label = {};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  const BOOL lowered = SetTokenInformation(low.Get(), TokenIntegrityLevel, &label,
                                           sizeof label + GetLengthSid(sid));
  const DWORD lowerError = GetLastError();
  FreeSid(sid);
  if (!lowered) {
    *why = "the token cannot be lowered (error " + std::to_string(lowerError) + ")";
    return false;
  }
  wchar_t desktop[256] = {};
  DWORD size = 0;
  GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop,
                            sizeof desktop, &size);
  win32::UniqueHandle read;
  win32::UniqueHandle write;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  if (!CreatePipe(read.Receive(), write.Receive(), &inherited, 0)) {
    *why = "no pipe (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
  wchar_t path[32768] = {};
  GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  std::wstring command = std::wstring(L"\"") + path + L"\" " + kLowCallerOption;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write.Get();
  startup.hStdError = write.Get();
  win32::UniqueProcessInformation process;
  if (!CreateProcessAsUserW(low.Get(), nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, process.Receive())) {
    *why = "the system would not start it (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  write.Reset();
  const bool ended = WaitForSingleObject(process.Process(), kThreadBoundMs) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.Process(), 1);
  std::string output;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(read.Get(), buffer, sizeof buffer, &got, nullptr) && got != 0) {
    output.append(buffer, got);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Process(), &exitCode);
  // One number a line (the caller's console text may end its lines in CR LF).
  const char* at = output.c_str();
  for (size_t i = 0; i < kRequestCount; ++i) {
    char* end = nullptr;
    const unsigned long result = strtoul(at, &end, 10);
    if (end == at || (*end != '\r' && *end != '\n')) {
      *why = "it did not report (exit code " + Hex(exitCode) + ")";
      return false;
    }
    caller->results[i] = result;
    at = end + strspn(end, "\r\n");
  }
  return true;
}

}  // namespace

void SentMessagesDuringWait(Check* check) {
  // The manager agrees to quit and keeps its window: the stop waits its whole exit wait.
  TellStandin(standin_setting::kQuit, "linger");
  if (!StartManager(check, 0)) return;
  if (!check->Expect(Register(kCallerClass, CallerProcedure), "cannot register a window class")) {
    return;
  }
  HWND window = CreateWindowExA(0, kCallerClass, "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  win32::UniqueHandle go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!check->Expect(window != nullptr && go, "cannot create the caller's window")) return;
  Burst burst = {window, go.Get(), 0};
  win32::UniqueHandle sender(CreateThread(nullptr, 0, SendBurst, &burst, 0, nullptr));
  if (!check->Expect(static_cast<bool>(sender), "cannot start the sending thread")) return;

  g_inCall = true;
  SetEvent(go.Get());
  const TDRESULT result = TdSetAppStatus(TD_APP_STOP, 0);
  g_inCall = false;
  const bool ended = PumpUntil(sender.Get());
  DestroyWindow(window);
  check->ExpectResult("TdSetAppStatus(stop) to a manager that stays", TDERR_STOP_FAILED, result);
  if (!check->Expect(ended, "the sending thread did not end")) return;
  check->ExpectNumber("messages sent to the caller that reached it", kBurst,
                      static_cast<DWORD>(burst.delivered));
  check->ExpectNumber("of them, handled while the stop waited", kBurst,
                      static_cast<DWORD>(g_handledInCall.load()));
}

void WindowGoneDuringRequest(Check* check) {
  if (!check->Expect(Register(manager_names::kManagerWindowClass, VanishingProcedure),
                     "cannot register the manager's window class")) {
    return;
  }
  for (const RequestRow& row : kRequestRows) {
    win32::UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    win32::UniqueHandle owner(
        CreateThread(nullptr, 0, RunVanishingWindow, ready.Get(), 0, nullptr));
    if (!check->Expect(owner && WaitForSingleObject(ready.Get(), kThreadBoundMs) == WAIT_OBJECT_0 &&
                           ManagerWindow() != nullptr,
                       "cannot create a window of the manager's class")) {
      return;
    }
    DWORD out = 0xBDBDBDBD;
    const TDRESULT result = row.make(&out);
    const bool ended = WaitForSingleObject(owner.Get(), kThreadBoundMs) == WAIT_OBJECT_0;
    const std::string call = std::string(row.call) + " to a window that went before answering";
    if (!check->ExpectResult(call, TDERR_NOT_RUNNING, result)) return;
    check->ExpectNumber(call + " left its out-parameter", 0xBDBDBDBD, out);
    if (!check->Expect(ended, "the window's thread did not end")) return;
  }
}

// TdCheckApiStatus() made apart, so that a library that does not keep its hang limit cannot
// hold the case beyond the cap; ending the manager afterwards ends the call. False, with the
// failure recorded, when it had not returned by then.
bool CheckApart(Check* check, const std::string& what, BoundedCall* call) {
  win32::UniqueHandle caller(CreateThread(nullptr, 0, CallCheckApiStatus, call, 0, nullptr));
  if (!check->Expect(static_cast<bool>(caller), "cannot start the calling thread")) return false;
  if (WaitForSingleObject(caller.Get(), kRequestCapMs) == WAIT_OBJECT_0) return true;
  check->Expect(false, "TdCheckApiStatus() to " + what + " had not returned after " +
                           std::to_string(kRequestCapMs / 1000) + " s");
  EndManagers();
  WaitForSingleObject(caller.Get(), kThreadBoundMs);
  return false;
}

void HungManagerRequestIsBounded(Check* check) {
  TellStandin(standin_setting::kHang, "1");
  if (!StartManager(check, 0)) return;
  BoundedCall call;
  const std::string what = "a manager that takes no messages";
  if (!CheckApart(check, what, &call)) return;
  check->ExpectResult("TdCheckApiStatus() to " + what, TDERR_NOT_CONFIRMED, call.result);
}

void BusyManagerIsWaitedFor(Check* check) {
  TellStandin(standin_setting::kBusyReply, std::to_string(TD_HANG_LIMIT_MS + kBusyBeyondLimitMs));
  if (!StartManager(check, 0)) return;
  BoundedCall call;
  const std::string what = "a manager that holds it beyond the hang limit, taking messages";
  if (!CheckApart(check, what, &call)) return;
  // The library asks the system to wait for a manager that still takes messages, and Windows
  // does; Wine gives up after the limit all the same.
  if (RunsUnderWine() && call.result == TDERR_NOT_CONFIRMED) {
    check->Note("Wine gave up after the hang limit, as it does for a manager that is hung");
    return;
  }
  check->ExpectResult("TdCheckApiStatus() to " + what, TD_OK, call.result);
  check->Expect(call.tookMs >= TD_HANG_LIMIT_MS, "TdCheckApiStatus() returned after " +
                                                     std::to_string(call.tookMs) +
                                                     " ms, before the manager had answered");
}

void ManagerOfHigherIntegrity(Check* check) {
  const unsigned long level = IntegrityRid();
  if (level < SECURITY_MANDATORY_MEDIUM_RID && !RunsUnderWine()) {
    check->Skip("this process runs at integrity level " + Hex(level) +
                ", below which no caller can be made for a manager of this level");
    return;
  }
  if (!StartManager(check, 0)) return;
  LowCaller caller;
  std::string why;
  if (!RunLowCaller(&caller, &why)) {
    // What could not be made is the machine's to refuse; it tells nothing of the library.
    check->Skip("cannot run a caller of low integrity beside the manager: " + why);
    return;
  }
  // Wine makes the caller, but keeps nothing from it.
  if (RunsUnderWine()) {
    check->Skip(
        "Wine has no integrity levels, hence no User Interface Privilege Isolation (its "
        "caller of low integrity had TdCheckApiStatus() return " +
        Hex(caller.results[0]) + ")");
    return;
  }
  for (size_t i = 0; i < kRequestCount; ++i) {
    check->ExpectResult(std::string(kRequestRows[i].call) +
                            " from a caller of low integrity, which the system keeps from the "
                            "manager",
                        TDERR_NOT_RUNNING, caller.results[i]);
  }
  const std::vector<std::string> messages = RecordedMessages();
  check->Expect(messages.empty(), "the manager of higher integrity received \"" +
                                      (messages.empty() ? std::string() : messages.front()) +
                                      "\" from a caller of low integrity");
}

int RunRequestsAsCaller() {
  for (size_t i = 0; i < kRequestCount; ++i) {
    DWORD out = 0;
    printf("%lu\n", static_cast<unsigned long>(kRequestRows[i].make(&out)));
  }
  fflush(stdout);
  return 0;
}

}  // namespace selftest
