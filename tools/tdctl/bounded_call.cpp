#include "bounded_call.h"

#include <process.h>

#include "outcome.h"
#include "result_codes.h"
#include "standard_handles.h"

namespace tdctl {
namespace {

// A call begun just before the bound (the last look of a wait) gets this long of its own, so
// that a manager that answers is never reported as one that does not.
constexpr DWORD kLeastPerCallMs = 1000;

struct Clock {
  DWORD seconds = 0;
  DWORD start = 0;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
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

}  // namespace

void SetTimeLimit(DWORD seconds) {
  TheClock().seconds = seconds;
  TheClock().start = GetTickCount();
}

bool HasTimeLimit() { return TheClock().seconds != 0; }
DWORD TimeLimitSeconds() { return TheClock().seconds; }

DWORD TimeLeft() {
  const Clock& clock = TheClock();
  if (clock.seconds == 0) return INFINITE;
  DWORD limit = clock.seconds * 1000;
  DWORD spent = GetTickCount() - clock.start;
  return spent >= limit ? 0 : limit - spent;
}

TDRESULT Bounded(const char* exportName, const std::function<TDRESULT()>& call) {
  if (!HasTimeLimit()) return call();
  // The job stays on this stack: if the call does not come back, tdctl ends without leaving
  // this function, so the worker never sees the job go.
  Job job = {&call, 0};
  uintptr_t thread = _beginthreadex(nullptr, 0, RunJob, &job, 0, nullptr);
  if (thread == 0) return call();  // no worker to be had: the call runs unbounded
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  DWORD begun = GetTickCount();
  DWORD waited = WaitForSingleObject(handle, TimeLeft());
  if (waited == WAIT_TIMEOUT) {
    DWORD spent = GetTickCount() - begun;
    if (spent < kLeastPerCallMs) waited = WaitForSingleObject(handle, kLeastPerCallMs - spent);
  }
  if (waited != WAIT_OBJECT_0) {
    EndWithTimeout(exportName,
                   std::string("tdctl: ") + exportName + " did not finish within " +
                       std::to_string(TimeLimitSeconds()) +
                       " s: the manager does not answer (its window exists, but takes no "
                       "messages); the request may still be carried out after tdctl has ended");
  }
  CloseHandle(handle);
  return job.result;
}

void EndWithTimeout(const char* callName, const std::string& text) {
  // A start in progress has tdctl's standard handles set aside; they come back before anything
  // is printed.
  RestoreStandardHandles();
  if (!OutputQuiet() && OutputFormat() == Format::kText) printf("%s\n", text.c_str());
  PrintField("result", Field::Text("TIMEOUT"));
  if (callName != nullptr) PrintField("call", Field::Text(callName));
  PrintField("timeout", Field::Number(TimeLimitSeconds()));
  Finish(kExitTimeout);
  FlushOutput();
  // Not exit(): the worker is stuck inside a send to the manager, and nothing it holds may
  // keep the process alive or the exit code from the caller.
  TerminateProcess(GetCurrentProcess(), kExitTimeout);
  ExitProcess(kExitTimeout);
}

}  // namespace tdctl
