#include "bounded_call.h"

#include <process.h>

#include "manager_state.h"
#include "outcome.h"
#include "result_codes.h"
#include "standard_handles.h"

namespace tdctl {
namespace {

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

TDRESULT Bounded(const char* exportName, const std::function<TDRESULT()>& call, Waits waits) {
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

void EndWithTimeout(const char* callName, const char* waitingFor, const std::string& text) {
  // A start in progress has tdctl's standard handles set aside; they come back before anything
  // is printed.
  RestoreStandardHandles();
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

}  // namespace tdctl
