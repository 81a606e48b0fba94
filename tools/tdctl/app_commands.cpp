// stop, start and restart, and the launch options that choose the manager's switches.
#include <cstdio>

#include "apart_call.h"
#include "bounded_call.h"
#include "commands.h"
#include "outcome.h"
#include "result_codes.h"
#include "standard_handles.h"
#include "stored_path.h"
#include "usage.h"
#include "value_argument.h"

namespace tdctl {
namespace {

// One row serves both parsing and help: option is matched whole, flag is ORed into the request's
// flags, and effect is only printed.
struct LaunchOption {
  const char* option;
  DWORD flag;
  const char* effect;
};

// One option per launch flag, named for the switch it gives the manager.
const LaunchOption kLaunchOptions[] = {
    {"--r", TD_LAUNCH_R, "adds -r (not together with --d)"},
    {"--d", TD_LAUNCH_D, "adds -d"},
    {"--v", TD_LAUNCH_V, "adds -v"},
    {"--l1", TD_LAUNCH_L1, "adds -l1"},
    {"--l2", TD_LAUNCH_L2, "adds -l2"},
    {"--ic", TD_LAUNCH_IC, "adds -ic"},
    {"--c", TD_LAUNCH_C, "adds -c"},
};

constexpr char kRawOption[] = "--flags";

// The flags of the options given; false (after the usage error) for anything unknown.
bool ParseLaunchOptions(const Command& self, const Arguments& arguments, DWORD* flags,
                        int* exitCode) {
  *flags = 0;
  // Counts by index because the raw option may take the following argument as its value. Flags
  // accumulate by OR, so order and repeats make no difference: "--v --flags 0x10" gives
  // TD_LAUNCH_V | 0x10.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const LaunchOption* known = nullptr;
    for (const LaunchOption& option : kLaunchOptions) {
      if (argument == option.option) known = &option;
    }
    if (known != nullptr) {
      *flags |= known->flag;
      continue;
    }

    std::string raw;
    // The equals sign is part of the prefix, so "--flags=3" yields "3", while "--flagsx" is
    // reported as an unknown option.
    std::string rawPrefix = std::string(kRawOption) + "=";
    if (argument == kRawOption) {
      if (i + 1 == arguments.size()) {
        *exitCode = UsageError(&self, std::string("missing value after ") + kRawOption);
        return false;
      }
      // Moves past the value so that the loop doesn't read it as an option. Whatever follows is
      // taken: in "--flags --v", "--v" is the value and sets no flag by itself.
      raw = arguments[++i];
    } else if (argument.compare(0, rawPrefix.size(), rawPrefix) == 0) {
      raw = argument.substr(rawPrefix.size());
    } else {
      *exitCode = UsageError(&self, "unknown option '" + argument + "'");
      return false;
    }
    DWORD value = 0;
    if (!ParseValue32(raw, &value)) {
      *exitCode = UsageError(&self,
                             "bad value '" + raw + "' for " + kRawOption + ": " + kValueRange);
      return false;
    }
    *flags |= value;
  }
  return true;
}

// Parses everything before anything is called, so a usage error leaves the manager untouched.
int RunWithFlags(const Command& self, const Arguments& arguments, DWORD request) {
  DWORD flags = 0;
  int exitCode = 0;
  if (!ParseLaunchOptions(self, arguments, &flags, &exitCode)) return exitCode;
  // A restart has to see the old window go before it looks for the new one; otherwise the old
  // window could pass for the restarted manager's.
  Waits waits = request == TD_APP_START ? Waits::kWindow : Waits::kWindowToGoThenWindow;
  ApartCall apart;
  // Start returns false only when nothing has been called, so the fallback below can't make the
  // request a second time.
  if (apart.Start(request, flags)) {
    return Report(Bounded(
        "TdSetAppStatus", [&] { return apart.Wait(); }, waits));
  }
  // No copy of tdctl to be had: the call is made here, and the manager it may start gets at
  // least none of tdctl's standard handles, which would hold tdctl's output open.
  TDRESULT result;
  {
    // The inner block ends this object's life before Report runs, and result is declared outside
    // so that it outlives the block.
    StandardHandlesAside aside;
    result = Bounded(
        "TdSetAppStatus", [&] { return TdSetAppStatus(request, flags); }, waits);
  }
  return Report(result);
}

}  // namespace

// Builds the help from the table the parser reads, so a new row there is both accepted and listed.
std::string LaunchOptionsHelp() {
  std::string text = "Launch options (any number, combined):\n";
  // Each row is formatted here on its own; snprintf cuts a longer one to 127 characters, so a long
  // effect text needs a larger buffer.
  char line[128];
  for (const LaunchOption& option : kLaunchOptions) {
    snprintf(line, sizeof line, "  %-12s flag %s  %s\n", option.option, Hex32(option.flag).c_str(),
             option.effect);
    text += line;
  }
  snprintf(line, sizeof line, "  %-12s raw flag bits, decimal or 0x-hex, added to the above\n",
           (std::string(kRawOption) + " N").c_str());
  text += line;
  text +=
      "The manager's command line holds the switches in the order -d (or -r), -v, -l1,\n"
      "-l2, -c, -ic.\n";
  return text;
}

std::string StartHelp() { return StoredPathHelp() + "\n" + LaunchOptionsHelp(); }

int RunStop(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  // Stopping launches no manager that could inherit handles, so the call is made in this process,
  // without a copy, and waits only for the window to go.
  return Report(Bounded(
      "TdSetAppStatus", [] { return TdSetAppStatus(TD_APP_STOP, 0); }, Waits::kWindowToGo));
}

int RunStart(const Command& self, const Arguments& arguments) {
  return RunWithFlags(self, arguments, TD_APP_START);
}

int RunRestart(const Command& self, const Arguments& arguments) {
  return RunWithFlags(self, arguments, TD_APP_RESTART);
}

}  // namespace tdctl
