#include "runner.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/private_registry.h"
#include "common/win32_holders.h"
#include "manager_names.h"

namespace selftest {
namespace {

using win32::UniqueHandle;

// The options by which the runner starts a case's process (main.cpp takes them).
constexpr wchar_t kRunCaseOption[] = L"--run-case";
constexpr wchar_t kRootOption[] = L"--registry-root";

// Cases that run at once: enough for the slow ones to overlap the rest.
constexpr size_t kSideBySide = 8;
// A case takes seconds; one that waits out the library's longest wait (the start's, about
// 2 minutes) against a broken build still ends well within this.
constexpr DWORD kCaseBoundMs = 200000;
// Ended processes go within moments; the bound is for a machine under load.
constexpr DWORD kEndBoundMs = 30000;
constexpr DWORD kEndPollMs = 20;
constexpr DWORD kPipeRoom = 65536;
// The exit code of a case's process that could make no window on its desktop and so ran
// nothing; it prints no verdict.
constexpr DWORD kDesktopNotReadyExit = 0x7D;
// How long a case is given to find a desktop that takes windows, and the pause between two
// tries.
constexpr DWORD kDesktopReadyBoundMs = 120000;
constexpr DWORD kDesktopRetryMs = 1000;

HANDLE g_interrupted = nullptr;
HANDLE g_cleanedUp = nullptr;
// Only one process is created at a time while a pipe's write end is inheritable, so that no
// other case's process takes it along and keeps the pipe open.
CRITICAL_SECTION g_creating;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  SetEvent(g_interrupted);
  // A closing console ends the process when this returns: give the clean-up its time.
  if (event == CTRL_CLOSE_EVENT) WaitForSingleObject(g_cleanedUp, kEndBoundMs);
  return TRUE;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring OwnPath() {
  wchar_t path[32768] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  return std::wstring(path, length);
}

struct Slot {
  const Case* row = nullptr;
  std::string root;
  std::wstring desktopPrefix;  // the names of its desktops: this and the number of the try
  std::wstring desktop;
  CaseReport report;
  UniqueHandle thread;
  bool done = false;
};

BOOL CALLBACK EndManagerOf(HWND window, LPARAM) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, manager_names::kManagerWindowClass) != 0) return TRUE;
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
  if (process) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kEndBoundMs);
  }
  return TRUE;
}

// Ends what the case's process left running: everything in its job, and (where the system
// gave the process no job of ours) every manager window's process on its desktop.
void EndLeftovers(HANDLE job, bool inJob, HANDLE process, HDESK desktop) {
  if (inJob) {
    TerminateJobObject(job, 1);
    const DWORD began = GetTickCount();
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    while (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr) &&
           accounting.ActiveProcesses != 0 && GetTickCount() - began < kEndBoundMs) {
      Sleep(kEndPollMs);
    }
  } else {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, kEndBoundMs);
  }
  EnumDesktopWindows(desktop, EndManagerOf, 0);
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got != 0) text.append(buffer, got);
  return text;
}

// The verdict from the case's output; false when there is none.
bool ParseVerdict(const std::string& output, CaseReport* report) {
  std::string line = output.substr(0, output.find_first_of("\r\n"));
  std::string word = line.substr(0, line.find(' '));
  report->detail = word.size() < line.size() ? line.substr(word.size() + 1) : std::string();
  if (word == kOkWord) report->verdict = Verdict::kOk;
  else if (word == kFailWord) report->verdict = Verdict::kFail;
  else if (word == kSkipWord) report->verdict = Verdict::kSkip;
  else return false;
  return true;
}

void Fail(CaseReport* report, const std::string& why) {
  report->verdict = Verdict::kFail;
  report->detail = why;
}

// A case's desktop takes windows of processes of low integrity too, as the desktop of a user's
// session does: the case of a caller of lower integrity than the manager runs one there.
void LetLowIntegrityIn(HDESK desktop) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"S:(ML;;NW;;;LW)", SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return;
  }
  PACL label = nullptr;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (GetSecurityDescriptorSacl(descriptor, &present, &label, &defaulted) && present) {
    SetSecurityInfo(desktop, SE_WINDOW_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                    nullptr, label);
  }
  LocalFree(descriptor);
}

// How one start of a case's process ended.
enum class Attempt {
  kDone,             // the case ran, or failed in a way that *report says
  kDesktopNotReady,  // its process could make no window on the case's desktop
  kNotStarted,       // its process ended while the system was still starting it
};

// Starts the case's process on desktop (in a job of its own, its output in a pipe) and waits for
// its verdict.
Attempt RunCaseProcess(Slot* slot, HDESK desktop) {
  CaseReport* report = &slot->report;
  UniqueHandle read;
  UniqueHandle write;
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Should the self-test itself be ended, what its cases started goes with it.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) {
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  if (!CreatePipe(read.Receive(), write.Receive(), nullptr, kPipeRoom)) {
    Fail(report, "cannot make a pipe for the case (error " + std::to_string(GetLastError()) + ")");
    return Attempt::kDone;
  }
  std::wstring command = L"\"" + OwnPath() + L"\" " + kRunCaseOption + L" " +
                         Wide(slot->row->name) + L" " + kRootOption + L" \"" + Wide(slot->root) +
                         L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = slot->desktop.data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write.Get();
  startup.hStdError = write.Get();
  win32::UniqueProcessInformation child;
  EnterCriticalSection(&g_creating);
  SetHandleInformation(write.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  const BOOL created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup,
                                      child.Receive());
  const DWORD createError = GetLastError();
  SetHandleInformation(write.Get(), HANDLE_FLAG_INHERIT, 0);
  LeaveCriticalSection(&g_creating);
  write.Reset();
  if (!created) {
    Fail(report, "cannot start the case's process (error " + std::to_string(createError) + ")");
    // Wine's answer when the new process ended before its start was done, before it ran a
    // line of this program or loaded the library; a loaded machine sees it now and then.
    return createError == ERROR_INTERNAL_ERROR ? Attempt::kNotStarted : Attempt::kDone;
  }
  const bool inJob = job && AssignProcessToJobObject(job.Get(), child.Process());
  ResumeThread(child.Get().hThread);

  HANDLE waits[] = {child.Process(), g_interrupted};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kCaseBoundMs);
  EndLeftovers(job.Get(), inJob, child.Process(), desktop);
  const std::string output = ReadAll(read.Get());
  DWORD exitCode = 0;
  GetExitCodeProcess(child.Process(), &exitCode);

  if (woke == WAIT_OBJECT_0 + 1) {
    Fail(report, "interrupted");
  } else if (woke != WAIT_OBJECT_0) {
    Fail(report, "did not finish within " + std::to_string(kCaseBoundMs / 1000) + " s");
  } else if (!ParseVerdict(output, report)) {
    if (exitCode == kDesktopNotReadyExit) return Attempt::kDesktopNotReady;
    Fail(report, "the case's process ended with exit code " + Hex(exitCode) +
                     " and no verdict (it crashed, or the library ended it)");
  }
  return Attempt::kDone;
}

// One try of the case on a desktop made for it.
Attempt RunOnNewDesktop(Slot* slot, unsigned tryNumber) {
  slot->desktop = slot->desktopPrefix + L"-" + std::to_wstring(tryNumber);
  HDESK desktop = CreateDesktopW(slot->desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desktop == nullptr) {
    Fail(&slot->report,
         "cannot make a desktop for the case (error " + std::to_string(GetLastError()) + ")");
    return Attempt::kDone;
  }
  LetLowIntegrityIn(desktop);
  const Attempt attempt = RunCaseProcess(slot, desktop);
  CloseDesktop(desktop);
  return attempt;
}

void RunInChild(Slot* slot) {
  CaseReport* report = &slot->report;
  // A new desktop takes windows once the system has set it up, which under Wine is a process
  // of its own that the first process on the desktop starts and waits for, 10 s at most. Where
  // it is later than that, as on a busy machine, Wine gives the desktop a window without it,
  // on which no process ever makes a window, and that process ends with the case's. A case that
  // found its desktop so, or whose process the system could not start, has done nothing yet,
  // and runs again on a new desktop.
  const DWORD began = GetTickCount();
  for (unsigned tryNumber = 1;; ++tryNumber) {
    const Attempt attempt = RunOnNewDesktop(slot, tryNumber);
    if (attempt == Attempt::kDone) break;
    if (GetTickCount() - began >= kDesktopReadyBoundMs) {
      if (attempt == Attempt::kDesktopNotReady) {
        Fail(report, "no window can be made on the case's desktop (tried " +
                         std::to_string(tryNumber) + " desktops for " +
                         std::to_string(kDesktopReadyBoundMs / 1000) + " s)");
      }
      break;
    }
    if (WaitForSingleObject(g_interrupted, kDesktopRetryMs) == WAIT_OBJECT_0) {
      Fail(report, "interrupted");
      break;
    }
  }
}

// Removes a private key with all below it. A process of a case that is still going away may
// hold a key of it open, or make one in it, while the tree is removed: the removal is made again
// until the key is gone, for a bounded time.
void RemoveTree(const std::string& key) {
  const DWORD began = GetTickCount();
  for (;;) {
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    win32::UniqueKey left;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, left.Receive()) ==
            ERROR_FILE_NOT_FOUND ||
        GetTickCount() - began >= kEndBoundMs) {
      return;
    }
    Sleep(kEndPollMs);
  }
}

DWORD WINAPI RunSlot(void* parameter) {
  auto* slot = static_cast<Slot*>(parameter);
  const DWORD began = GetTickCount();
  RunInChild(slot);
  slot->report.ms = GetTickCount() - began;
  RemoveTree(slot->root);
  return 0;
}

// The run's private root, named for the process id and the time the run began, so that two
// runs never share one and a later run can tell whether the run of a root still goes on.
constexpr char kRootFormat[] = "%lu-%08lX%08lX";

std::string MakeRootName() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  char name[64];
  snprintf(name, sizeof name, kRootFormat, GetCurrentProcessId(),
           static_cast<unsigned long>(now.dwHighDateTime),
           static_cast<unsigned long>(now.dwLowDateTime));
  return kPrivateParent + std::string("\\") + name;
}

// Whether the run that made a root of that name still goes on: its process exists and began
// before the root was made (a process id is used again once its process has gone), and has not
// ended. A process this one may not look at counts as running.
bool RunGoesOn(const char* name) {
  unsigned long id = 0;
  FILETIME made = {};
  unsigned long high = 0;
  unsigned long low = 0;
  char rest = 0;
  if (sscanf(name, "%lu-%8lX%8lX%c", &id, &high, &low, &rest) != 3) return true;  // not a root
  made.dwHighDateTime = high;
  made.dwLowDateTime = low;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  FILETIME began = {};
  FILETIME ended = {};
  FILETIME kernel = {};
  FILETIME user = {};
  DWORD exitCode = 0;
  if (!GetProcessTimes(process.Get(), &began, &ended, &kernel, &user) ||
      !GetExitCodeProcess(process.Get(), &exitCode)) {
    return true;
  }
  // A process that has ended can still be opened while another holds a handle to it.
  return exitCode == STILL_ACTIVE && CompareFileTime(&began, &made) <= 0;
}

// Removes the roots of runs that were ended before they could remove their own (the self-test
// killed, the machine switched off), so that what such a run left goes with the next run.
void RemoveLeftRoots() {
  win32::UniqueKey parent;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPrivateParent, 0, KEY_ALL_ACCESS, parent.Receive()) !=
      ERROR_SUCCESS) {
    return;
  }
  std::vector<std::string> left;
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(parent.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    if (!RunGoesOn(name)) left.emplace_back(name);
  }
  for (const std::string& root : left) {
    RegDeleteTreeA(parent.Get(), root.c_str());
    RegDeleteKeyA(parent.Get(), root.c_str());
  }
}

// A case that crashes reports it as its verdict, with where it crashed (as an offset into the
// module, for the DLL's debug information), and ends at once: a debugger the system would
// start instead (Wine does) would hold the case until its bound.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  const auto address = reinterpret_cast<ULONG_PTR>(record->ExceptionAddress);
  HMODULE module = nullptr;
  char name[MAX_PATH] = "an unknown module";
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(record->ExceptionAddress), &module)) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, sizeof path);
    const char* slash = strrchr(path, '\\');
    snprintf(name, sizeof name, "%s", slash != nullptr ? slash + 1 : path);
  }
  char line[512];
  const int length = snprintf(
      line, sizeof line, "%s the case crashed: exception 0x%08lX in %s at offset 0x%llX\n",
      kFailWord, static_cast<unsigned long>(record->ExceptionCode), name,
      static_cast<unsigned long long>(address - reinterpret_cast<ULONG_PTR>(module)));
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int RunCaseHere(const Case& row, const std::string& root) {
  // A crash of the library ends this process with its code; no dialog waits for a person.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(ReportCrash);
  KeepCaseDesktop();
  if (!DesktopTakesWindows()) return static_cast<int>(kDesktopNotReadyExit);
  Check check;
  LONG status = private_registry::RedirectRoots(root);
  if (status == ERROR_SUCCESS) {
    TellStandin(standin_setting::kRegistryRoot, root);
    TellStandin(standin_setting::kQuiet, "1");
    RecordPath();
    row.run(&check);
    EndManagers();
    DeleteFileA(RecordPath().c_str());
  } else {
    check.Expect(false, "cannot redirect the registry to HKEY_CURRENT_USER\\" + root + " (error " +
                            std::to_string(status) + ")");
  }
  const char* word = check.Result() == Verdict::kOk     ? kOkWord
                     : check.Result() == Verdict::kSkip ? kSkipWord
                                                        : kFailWord;
  printf("%s%s%s\n", word, check.Detail().empty() ? "" : " ", check.Detail().c_str());
  fflush(stdout);
  return 0;
}

RunEnd RunCases(const std::vector<const Case*>& cases, void (*shown)(const CaseReport&),
                std::vector<CaseReport>* reports, std::string* error) {
  RemoveLeftRoots();
  const std::string root = MakeRootName();
  win32::UniqueKey rootKey;
  LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, rootKey.Receive(), nullptr);
  if (status != ERROR_SUCCESS) {
    *error = "cannot make the private key HKEY_CURRENT_USER\\" + root + " (error " +
             std::to_string(status) + ")";
    return RunEnd::kCannotRun;
  }
  rootKey.Reset();
  g_interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InitializeCriticalSection(&g_creating);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

  std::vector<Slot> slots(cases.size());
  std::vector<size_t> order;  // the slow cases first, so that the rest overlap them
  for (size_t i = 0; i < cases.size(); ++i) {
    slots[i].row = cases[i];
    slots[i].report.row = cases[i];
    slots[i].root = root + "\\" + cases[i]->name;
    slots[i].desktopPrefix = L"tdapi-selftest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(i);
    if (cases[i]->slow) order.insert(order.begin(), i);
    else order.push_back(i);
  }
  size_t next = 0;
  size_t shownCount = 0;
  std::vector<size_t> running;
  bool cannotRun = false;
  while (shownCount < slots.size()) {
    while (!cannotRun && next < order.size() && running.size() < kSideBySide &&
           WaitForSingleObject(g_interrupted, 0) == WAIT_TIMEOUT) {
      Slot& slot = slots[order[next++]];
      slot.thread.Reset(CreateThread(nullptr, 0, RunSlot, &slot, 0, nullptr));
      if (!slot.thread) {
        *error = "cannot start a thread (error " + std::to_string(GetLastError()) + ")";
        cannotRun = true;
        break;
      }
      running.push_back(static_cast<size_t>(&slot - slots.data()));
    }
    if (running.empty()) break;
    std::vector<HANDLE> threads;
    threads.reserve(running.size());
    for (size_t index : running) threads.push_back(slots[index].thread.Get());
    DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), FALSE,
                                        INFINITE);
    if (woke >= WAIT_OBJECT_0 + threads.size()) break;
    const auto ended = static_cast<std::ptrdiff_t>(woke - WAIT_OBJECT_0);
    slots[running[static_cast<size_t>(ended)]].done = true;
    running.erase(running.begin() + ended);
    while (shownCount < slots.size() && slots[shownCount].done) {
      shown(slots[shownCount].report);
      reports->push_back(slots[shownCount].report);
      ++shownCount;
    }
  }
  for (size_t index : running) WaitForSingleObject(slots[index].thread.Get(), INFINITE);

  RemoveTree(root);
  // The parent goes too unless another run keeps its root there.
  RegDeleteKeyA(HKEY_CURRENT_USER, kPrivateParent);
  const bool interrupted = WaitForSingleObject(g_interrupted, 0) == WAIT_OBJECT_0;
  SetEvent(g_cleanedUp);
  if (cannotRun) return RunEnd::kCannotRun;
  return interrupted ? RunEnd::kInterrupted : RunEnd::kDone;
}

}  // namespace selftest
