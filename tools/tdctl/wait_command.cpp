// wait: until the manager is in a state, looking every 100 ms, bounded by --timeout if given.
#include "bounded_call.h"
#include "commands.h"
#include "manager_state.h"
#include "outcome.h"
#include "result_codes.h"
#include "usage.h"
#include "words.h"

namespace tdctl {
namespace {

constexpr DWORD kPollMs = 100;

bool IsServing() { return Bounded("TdCheckApiStatus", TdCheckApiStatus) == TD_OK; }

// A failed call counts as not idle, so the wait goes on instead of ending on a status that was
// never read.
bool IsIdle() {
  DWORD status = 0;
  TDRESULT result = Bounded("TdGetSyncStatus", [&] { return TdGetSyncStatus(&status); });
  return result == TD_OK && status == 0;
}

bool IsRunning() { return ManagerWindowExists(); }
bool IsStopped() { return !ManagerWindowExists(); }

struct State {
  const char* name;
  bool (*reached)();
};

// The names here are both the words accepted on the command line and those printed in the output;
// the two usage errors in RunWait list them separately and must be kept in step.
const State kStates[] = {
    {"running", IsRunning},
    {"serving", IsServing},
    {"stopped", IsStopped},
    {"idle", IsIdle},
};

}  // namespace

int RunWait(const Command& self, const Arguments& arguments) {
  if (arguments.empty())
    return UsageError(&self, "missing state: running, serving, stopped or idle");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  const State* state = nullptr;
  for (const State& candidate : kStates) {
    if (IsWord(arguments[0], candidate.name)) state = &candidate;
  }
  if (state == nullptr) {
    return UsageError(
        &self, "unknown state '" + arguments[0] + "': give running, serving, stopped or idle");
  }

  PrintField("state", Field::Text(state->name));
  for (;;) {
    // The state is tested before the time left, so one that already holds succeeds even when no
    // time remains.
    if (state->reached()) {
      PrintValue("manager", state->name);
      PrintField("reached", Field::Flag(true));
      return Finish(0);
    }
    DWORD left = TimeLeft();
    if (left == 0) {
      PrintField("reached", Field::Flag(false));
      // The loop relies on this call not returning, as nothing after it would end the wait.
      EndWithTimeout(nullptr, nullptr,
                     std::string("tdctl: wait ") + state->name + ": not reached within " +
                         std::to_string(TimeLimitSeconds()) + " s");
    }
    // With 30 ms left it sleeps 30, not 100, and then looks once more before giving up.
    Sleep(left < kPollMs ? left : kPollMs);
  }
}

}  // namespace tdctl
