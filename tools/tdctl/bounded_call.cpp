#include "bounded_call.h"

#include <process.h>

#include <cstring>
#include <utility>
#include <vector>

#include "arguments.h"
#include "common/win32_holders.h"
#include "output.h"

namespace tdctl {
namespace {

// ---- What tdctl sees of the manager.

HWND ManagerWindow() { return FindWindowA(manager_names::kManagerWindowClass, nullptr); }

// The manager's window asked for nothing (WM_NULL), with a bound of milliseconds: kNoWindow
// when there is none, kAnswers when its thread took the message, kSilent when it did not in
// time (a manager that is hung, or busy inside one message without taking others).
enum class Reach { kNoWindow, kSilent, kAnswers };

Reach ReachManager(DWORD milliseconds) {
  HWND window = ManagerWindow();
  if (window == nullptr) return Reach::kNoWindow;
  DWORD_PTR reply = 0;
  // SMTO_ABORTIFHUNG: a window the system already counts as hung is not waited for.
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &reply) != 0
             ? Reach::kAnswers
             : Reach::kSilent;
}

// ---- A manager that took no messages.

// The library's send gives up on such a manager after the hang limit by the system's clock;
// tdctl's clock may see a little less.
constexpr DWORD kHangLimitSlackMs = 1000;

bool& FoundHung() {
  static bool found = false;
  return found;
}

// ---- The bound.

// What a call waits for: the manager's answer to the request it sends, and for TdSetAppStatus
// also the manager's window, to go (stop), to appear (start), or first the one, then the other
// (restart).
enum class Waits { kAnswer, kWindowToGo, kWindow, kWindowToGoThenWindow };

// A call begun just before the bound (the last look of a wait) gets this long of its own, so
// that a manager that answers is never reported as one that does not.
constexpr DWORD kLeastPerCallMs = 1000;
// How often the manager's window is looked for while a call runs under the bound.
constexpr DWORD kLookMs = 100;
// How long a manager's window has to take a message that asks nothing. A window whose thread
// takes messages answers it at once; the margin is for a busy machine.
constexpr DWORD kReachMs = 2000;

struct Clock {
  DWORD seconds = 0;
  DWORD start = 0;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

std::function<void()>& TimeoutReport() {
  static std::function<void()> report;
  return report;
}

struct Job {
  const std::function<TDRESULT()>* call;
  TDRESULT result;
};

unsigned __stdcall RunJob(void* argument) {
  Job* job = static_cast<Job*>(argument);
  job->result = (*job->call)();
  return 0;
}

// Waits for the worker until the bound (and the least time of a call begun late). True when it
// finished; *sawNoWindow tells whether a look found no manager window meanwhile.
bool WaitWithinTheBound(HANDLE worker, DWORD begun, bool* sawNoWindow) {
  for (;;) {
    DWORD left = TimeLeft();
    DWORD spent = GetTickCount() - begun;
    if (spent < kLeastPerCallMs && kLeastPerCallMs - spent > left) left = kLeastPerCallMs - spent;
    if (left == 0) return false;
    DWORD waited = WaitForSingleObject(worker, left < kLookMs ? left : kLookMs);
    if (waited == WAIT_OBJECT_0) return true;
    if (waited != WAIT_TIMEOUT) return false;
    if (!ManagerWindowExists()) *sawNoWindow = true;
  }
}

struct Stall {
  const char* word;  // the waiting_for key
  std::string text;  // after "<call> did not finish within N s: "
};

constexpr char kMayStillBeCarriedOut[] =
    "; the request may still be carried out after tdctl has ended";

Stall Describe(Waits waits, bool windowPhase, Reach reach) {
  if (windowPhase) {
    return {"window",
            "no window of the manager's class appeared in time; a manager that was started may "
            "still create one after tdctl has ended ('tdctl status' explains the stored path)"};
  }
  if (waits != Waits::kAnswer && reach == Reach::kAnswers) {
    return {"window_to_go",
            std::string("the manager was asked to quit, but its window did not go in time (it "
                        "takes messages); it may still go after tdctl has ended") +
                (waits == Waits::kWindowToGoThenWindow ? ", but no manager is started then" : "")};
  }
  switch (reach) {
    case Reach::kAnswers:
      return {"answer",
              std::string("the manager has not answered the request (its window takes other "
                          "messages)") +
                  kMayStillBeCarriedOut};
    case Reach::kNoWindow:
      return {"answer", "the manager's window has gone, but the call has not returned"};
    case Reach::kSilent: break;
  }
  return {"answer",
          std::string("the manager does not answer (its window exists, but takes no messages)") +
              kMayStillBeCarriedOut};
}

bool HasTimeLimit() { return TheClock().seconds != 0; }

// The call under the bound, if there is one.
TDRESULT BoundedCall(const char* exportName, const std::function<TDRESULT()>& call, Waits waits) {
  if (!HasTimeLimit()) return call();
  // The job stays on this stack: if the call does not come back, tdctl ends without leaving
  // this function, so the worker never sees the job go.
  Job job = {&call, 0};
  uintptr_t thread = _beginthreadex(nullptr, 0, RunJob, &job, 0, nullptr);
  if (thread == 0) return call();  // no worker to be had: the call runs unbounded
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  bool sawNoWindow = false;
  if (!WaitWithinTheBound(handle, GetTickCount(), &sawNoWindow)) {
    // What the call is waiting for, from what can be seen: a start (or a restart whose old
    // window has gone) waits for a window; anything else for an answer or a window to go.
    bool windowPhase = waits == Waits::kWindow || (waits == Waits::kWindowToGoThenWindow &&
                                                   (sawNoWindow || !ManagerWindowExists()));
    Reach reach = windowPhase ? Reach::kNoWindow : ReachManager(kReachMs);
    // A window that went just now ends a stop within one of the library's pauses.
    if (!windowPhase && reach == Reach::kNoWindow) WaitForSingleObject(handle, kReachMs);
    if (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) {
      Stall stall = Describe(waits, windowPhase, reach);
      EndWithTimeout(exportName, stall.word,
                     std::string("tdctl: ") + exportName + " did not finish within " +
                         std::to_string(TimeLimitSeconds()) + " s: " + stall.text);
    }
  }
  CloseHandle(handle);
  return job.result;
}

// Notes and reports a call that gave up on a manager that took no messages. Only a failure that
// such a call gives, only after the limit, and only while the system still counts the window as
// hung: a manager that answered "no", however slowly, takes messages.
void NoteHungManager(TDRESULT result, DWORD tookMs) {
  if (FoundHung() || (result != TDERR_NOT_CONFIRMED && result != TDERR_STOP_FAILED)) return;
  if (tookMs + kHangLimitSlackMs < TD_HANG_LIMIT_MS) return;
  if (ReachManager(kReachMs) != Reach::kSilent) return;
  FoundHung() = true;
  PrintItem("hung", "manager", HungText(), Field::Flag(true));
}

// Bounded, for a call that waits for what waits says.
TDRESULT BoundedWaiting(const char* exportName, const std::function<TDRESULT()>& call,
                        Waits waits) {
  const DWORD began = GetTickCount();
  TDRESULT result = BoundedCall(exportName, call, waits);
  NoteHungManager(result, GetTickCount() - began);
  return result;
}

// ---- The standard handles set aside.

constexpr DWORD kStandardIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
constexpr int kStandardCount = sizeof kStandardIds / sizeof kStandardIds[0];

struct SetAside {
  bool active = false;
  HANDLE saved[kStandardCount] = {};
  DWORD flags[kStandardCount] = {};
  bool flagsKnown[kStandardCount] = {};
  HANDLE nul = INVALID_HANDLE_VALUE;
};

SetAside& Current() {
  static SetAside state;
  return state;
}

// Puts back handles set aside by a StandardHandlesAside that is still alive; nothing otherwise.
void RestoreStandardHandles() {
  SetAside& state = Current();
  if (!state.active) return;
  // In reverse order, so that a handle shared by two of them gets its first flags back.
  for (int i = kStandardCount - 1; i >= 0; --i) {
    SetStdHandle(kStandardIds[i], state.saved[i]);
    if (state.flagsKnown[i]) {
      SetHandleInformation(state.saved[i], HANDLE_FLAG_INHERIT,
                           state.flags[i] & HANDLE_FLAG_INHERIT);
    }
  }
  if (state.nul != INVALID_HANDLE_VALUE) CloseHandle(state.nul);
  state.nul = INVALID_HANDLE_VALUE;
  state.active = false;
}

// For its length, tdctl's own standard handles are made non-inheritable and replaced by the null
// device, so that a process created meanwhile gets nothing of tdctl's; then they come back.
class StandardHandlesAside {
 public:
  StandardHandlesAside();
  ~StandardHandlesAside() { RestoreStandardHandles(); }
  StandardHandlesAside(const StandardHandlesAside&) = delete;
  StandardHandlesAside& operator=(const StandardHandlesAside&) = delete;
};

StandardHandlesAside::StandardHandlesAside() {
  SetAside& state = Current();
  if (state.active) return;
  // Inheritable on purpose: the manager then has standard handles that lead nowhere, rather
  // than handle values that mean nothing in its process.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  state.nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
  for (int i = 0; i < kStandardCount; ++i) {
    HANDLE handle = GetStdHandle(kStandardIds[i]);
    state.saved[i] = handle;
    state.flagsKnown[i] = false;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetHandleInformation(handle, &state.flags[i])) {
      state.flagsKnown[i] = true;
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
    // Making them non-inheritable is not always enough: a console program's new process may
    // be given the current standard handles as they are.
    if (state.nul != INVALID_HANDLE_VALUE) SetStdHandle(kStandardIds[i], state.nul);
  }
  state.active = true;
}

// ---- The call apart.

constexpr char kSetAppStatus[] = "TdSetAppStatus";

// The copy's command line: tdctl.exe --set-app-status-apart REQUEST FLAGS PARENT. Not listed in
// the usage: it is tdctl's own, not a command for people.
constexpr char kApartOption[] = "--set-app-status-apart";
constexpr int kApartArgumentCount = 5;  // the program, the option and its three numbers
// The copy's exit code when the tdctl that started it has gone.
constexpr UINT kCallerGone = kExitTimeout;

// The copy ends when the tdctl that waits for it has gone (ended at its time-out, or by its
// caller), so that the call ends with it, as it would inside that tdctl.
unsigned __stdcall EndWithTheCaller(void* caller) {
  WaitForSingleObject(static_cast<HANDLE>(caller), INFINITE);
  TerminateProcess(GetCurrentProcess(), kCallerGone);
  return 0;
}

bool OwnProgram(std::wstring* path) {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return false;
    if (n < name.size()) {
      path->assign(name.data(), n);
      return true;
    }
    if (name.size() >= 32768) return false;
    name.resize(name.size() * 2);
  }
}

// The attribute list that lets the copy inherit the listed handles and no other.
class InheritOnly {
 public:
  InheritOnly(HANDLE* handles, size_t count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    block_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(block_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    initialised_ = true;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  count * sizeof(HANDLE), nullptr, nullptr)) {
      list_ = list;
    }
  }
  ~InheritOnly() {
    if (initialised_) {
      DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(block_.data()));
    }
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;

  // Null when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

 private:
  std::vector<char> block_;
  bool initialised_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The program that the copy's call starts, seen from here. The library keeps nothing of it and
// tells nothing of it, so the copy runs in a job of tdctl's own, whose completion port names
// every process created in the job as it is created: the program is opened then, and once the
// call has returned tdctl can tell whether it ended, and with which code. The job limits
// nothing, and lets its processes break away; the manager stays in it when tdctl has gone.
class ProgramWatch {
 public:
  // False when the system gives no such job (then nothing is watched).
  bool Make();
  // Puts the copy, created suspended, into the job.
  bool Take(HANDLE copy);
  HANDLE Port() const { return port_.Get(); }
  // Opens the process that a message of the port named: the first one created in the job after
  // the copy, which is the one the call created (a console host that the system starts for a
  // console program comes after it).
  void Note(DWORD message, DWORD processId, DWORD copyId);
  // The exit code of the program noted, when it has ended.
  bool EndedWith(DWORD* code) const;

 private:
  win32::UniqueHandle job_;
  win32::UniqueHandle port_;
  win32::UniqueHandle program_;
  bool noted_ = false;
};

bool ProgramWatch::Make() {
  job_.Reset(CreateJobObjectW(nullptr, nullptr));
  port_.Reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!job_ || !port_) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {};
  association.CompletionKey = job_.Get();
  association.CompletionPort = port_.Get();
  return SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) &&
         SetInformationJobObject(job_.Get(), JobObjectAssociateCompletionPortInformation,
                                 &association, sizeof association);
}

bool ProgramWatch::Take(HANDLE copy) { return AssignProcessToJobObject(job_.Get(), copy) != 0; }

void ProgramWatch::Note(DWORD message, DWORD processId, DWORD copyId) {
  if (message != JOB_OBJECT_MSG_NEW_PROCESS || processId == copyId || noted_) return;
  noted_ = true;
  HANDLE program = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
  if (program != nullptr) program_.Reset(program);
}

bool ProgramWatch::EndedWith(DWORD* code) const {
  return program_ && WaitForSingleObject(program_.Get(), 0) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(program_.Get(), code);
}

// TdSetAppStatus(request, flags) in the copy.
class ApartCall {
 public:
  ApartCall() = default;
  ApartCall(const ApartCall&) = delete;
  ApartCall& operator=(const ApartCall&) = delete;

  // Starts the copy; false when it cannot be started (then nothing has been called).
  bool Start(DWORD request, DWORD flags);
  // Waits for the copy and returns the call's result.
  TDRESULT Wait();
  // The exit code of the program that the call started, when it has ended by now.
  bool ProgramEndedWith(DWORD* code) const { return watching_ && watch_.EndedWith(code); }

 private:
  win32::UniqueProcessInformation process_;
  ProgramWatch watch_;
  bool watching_ = false;
};

bool ApartCall::Start(DWORD request, DWORD flags) {
  std::wstring program;
  if (!OwnProgram(&program)) return false;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  win32::UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                      0, nullptr));
  win32::UniqueHandle self;
  if (!nul || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                               self.Receive(), SYNCHRONIZE, TRUE, 0)) {
    return false;
  }
  HANDLE handles[] = {nul.Get(), self.Get()};
  InheritOnly only(handles, sizeof handles / sizeof handles[0]);
  if (only.List() == nullptr) return false;

  // Handle values fit in 32 bits in 64-bit processes too, so that they can be passed on.
  DWORD selfValue = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(self.Get()));
  std::wstring commandLine = L"\"" + program + L"\" " +
                             AnsiToWide(std::string(kApartOption) + " " + Hex32(request) + " " +
                                        Hex32(flags) + " " + Hex32(selfValue));
  std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
  writable.push_back(L'\0');
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.Get();
  startup.StartupInfo.hStdOutput = nul.Get();
  startup.StartupInfo.hStdError = nul.Get();
  startup.lpAttributeList = only.List();
  // A tdctl without a console gives its copy none either, as the manager it starts would have
  // had from tdctl itself.
  // Suspended until it is in the job, so that nothing it starts is missed.
  DWORD creation = EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED;
  if (GetConsoleWindow() == nullptr) creation |= DETACHED_PROCESS;
  if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, TRUE, creation, nullptr,
                      nullptr, &startup.StartupInfo, process_.Receive())) {
    return false;
  }
  watching_ = watch_.Make() && watch_.Take(process_.Process());
  if (ResumeThread(process_.Get().hThread) == static_cast<DWORD>(-1)) {
    TerminateProcess(process_.Process(), kCallerGone);
    WaitForSingleObject(process_.Process(), INFINITE);
    return false;
  }
  return true;
}

TDRESULT ApartCall::Wait() {
  // While the copy runs, the job's port names the processes created in it.
  while (watching_ && WaitForSingleObject(process_.Process(), 0) == WAIT_TIMEOUT) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED processId = nullptr;
    if (GetQueuedCompletionStatus(watch_.Port(), &message, &key, &processId, kLookMs)) {
      watch_.Note(message, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(processId)),
                  process_.ProcessId());
    }
  }
  WaitForSingleObject(process_.Process(), INFINITE);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process_.Process(), &exitCode)) exitCode = TDERR_LAUNCH_FAILED;
  // Only a result of TdSetAppStatus is passed on; a copy that was ended from outside did not
  // start the manager as far as anyone can tell.
  if (FindResultCode(exitCode) == nullptr) exitCode = TDERR_LAUNCH_FAILED;
  return exitCode;
}

// The exit code of the program that the last start or restart started, when it had ended by the
// time the call returned.
struct StartedProgram {
  bool ended = false;
  DWORD exitCode = 0;
};

StartedProgram& LastStartedProgram() {
  static StartedProgram program;
  return program;
}

}  // namespace

void SetTimeLimit(DWORD seconds) {
  TheClock().seconds = seconds;
  TheClock().start = GetTickCount();
}

DWORD TimeLimitSeconds() { return TheClock().seconds; }

DWORD TimeLeft() {
  const Clock& clock = TheClock();
  if (clock.seconds == 0) return INFINITE;
  DWORD limit = clock.seconds * 1000;
  DWORD spent = GetTickCount() - clock.start;
  return spent >= limit ? 0 : limit - spent;
}

TDRESULT Bounded(const char* exportName, const std::function<TDRESULT()>& call) {
  return BoundedWaiting(exportName, call, Waits::kAnswer);
}

TDRESULT BoundedSetAppStatus(DWORD request, DWORD flags) {
  const auto here = [&] { return TdSetAppStatus(request, flags); };
  if (request == TD_APP_STOP) return BoundedWaiting(kSetAppStatus, here, Waits::kWindowToGo);
  Waits waits = request == TD_APP_START ? Waits::kWindow : Waits::kWindowToGoThenWindow;
  ApartCall apart;
  if (apart.Start(request, flags)) {
    const TDRESULT result = BoundedWaiting(
        kSetAppStatus, [&] { return apart.Wait(); }, waits);
    StartedProgram& started = LastStartedProgram();
    started.ended = apart.ProgramEndedWith(&started.exitCode);
    return result;
  }
  // The one case the call apart cannot cover: tdctl's own program cannot be started again
  // while the manager's still can, because tdctl's file is no longer at the path it was started
  // from (renamed or moved away since, as an update of a running program does before it puts
  // the new one in place). Rather than fail a start that can be made, the call is made here, and
  // the manager gets at least none of tdctl's standard handles, which would hold tdctl's output
  // open; any other inheritable handle tdctl was given still reaches it then.
  StandardHandlesAside aside;
  return BoundedWaiting(kSetAppStatus, here, waits);
}

void SetTimeoutReport(std::function<void()> report) { TimeoutReport() = std::move(report); }

void EndWithTimeout(const char* callName, const char* waitingFor, const std::string& text) {
  // A start in progress has tdctl's standard handles set aside; they come back before anything
  // is printed.
  RestoreStandardHandles();
  std::function<void()> report;
  report.swap(TimeoutReport());
  if (report) report();
  if (!OutputQuiet() && OutputFormat() == Format::kText) printf("%s\n", text.c_str());
  PrintField("result", Field::Text("TIMEOUT"));
  if (callName != nullptr) PrintField("call", Field::Text(callName));
  if (waitingFor != nullptr) PrintField("waiting_for", Field::Text(waitingFor));
  PrintField("timeout", Field::Number(TimeLimitSeconds()));
  Finish(kExitTimeout);
  FlushOutput();
  // Not exit(): the worker is stuck inside a send to the manager, and nothing it holds may
  // keep the process alive or the exit code from the caller.
  TerminateProcess(GetCurrentProcess(), kExitTimeout);
  ExitProcess(kExitTimeout);
}

bool ManagerFoundHung() { return FoundHung(); }

std::string HungText() {
  return "the manager's window exists but it took no messages for " +
         std::to_string(TD_HANG_LIMIT_MS / 1000) + " s";
}

bool ManagerWindowExists() { return ManagerWindow() != nullptr; }

bool StartedProgramEndedWith(DWORD* exitCode) {
  const StartedProgram& started = LastStartedProgram();
  if (started.ended) *exitCode = started.exitCode;
  return started.ended;
}

bool RunApartCall(int argc, char** argv, int* exitCode) {
  if (argc != kApartArgumentCount || strcmp(argv[1], kApartOption) != 0) return false;
  DWORD request = 0;
  DWORD flags = 0;
  DWORD caller = 0;
  if (!ParseValue32(argv[2], &request) || !ParseValue32(argv[3], &flags) ||
      !ParseValue32(argv[4], &caller)) {
    return false;
  }
  HANDLE callerProcess = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(caller));
  // The manager inherits this process's inheritable handles: the handle on the caller is not
  // for it.
  SetHandleInformation(callerProcess, HANDLE_FLAG_INHERIT, 0);
  uintptr_t watch = _beginthreadex(nullptr, 0, EndWithTheCaller, callerProcess, 0, nullptr);
  if (watch != 0) CloseHandle(reinterpret_cast<HANDLE>(watch));
  *exitCode = static_cast<int>(TdSetAppStatus(request, flags));
  return true;
}

}  // namespace tdctl
