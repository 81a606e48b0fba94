// tdctl: the sync manager from a console, a batch file or an installer, through TDAPI.dll.
// One command per export, and a few for scripts (wait, status); the outcome is printed for a
// person or a program and returned as the exit code.
#include <string>

#include "arguments.h"
#include "bounded_call.h"
#include "commands.h"
#include "output.h"

namespace {

int Run(tdctl::Arguments arguments) {
  tdctl::GlobalOptions options;
  std::string error;
  // Help first: it is the same in every format, and a bad option next to it is no reason to
  // withhold it.
  bool bad = !tdctl::TakeGlobalOptions(&arguments, &options, &error);
  if (!bad) tdctl::SetOutput(options.format, options.quiet);

  if (!arguments.empty() &&
      (tdctl::IsHelpWord(arguments[0]) || tdctl::IsWord(arguments[0], "help"))) {
    if (arguments.size() == 1) {
      tdctl::PrintUsage(stdout);
      return 0;
    }
    const tdctl::Command* command = tdctl::FindCommand(arguments[1]);
    if (command == nullptr) {
      return tdctl::UsageError(nullptr, "unknown command '" + arguments[1] + "'");
    }
    if (arguments.size() > 2) return tdctl::UsageError(nullptr, "help takes one command name");
    tdctl::PrintHelp(*command, stdout);
    return 0;
  }
  if (bad) return tdctl::UsageError(nullptr, error);

  if (options.version) {
    if (!arguments.empty()) return tdctl::UsageError(nullptr, "--version takes no command");
    tdctl::SetTimeLimit(options.timeoutSeconds);
    return tdctl::RunVersionOption();
  }
  if (arguments.empty()) return tdctl::UsageError(nullptr, "no command given");

  const std::string& name = arguments[0];
  const tdctl::Command* command = tdctl::FindCommand(name);
  if (command == nullptr) return tdctl::UsageError(nullptr, "unknown command '" + name + "'");
  tdctl::Arguments rest(arguments.begin() + 1, arguments.end());
  for (const std::string& argument : rest) {
    if (tdctl::IsHelpWord(argument)) {
      tdctl::PrintHelp(*command, stdout);
      return 0;
    }
  }
  // The bound covers the whole command, from here on.
  tdctl::SetTimeLimit(options.timeoutSeconds);
  return command->run(*command, rest);
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  if (tdctl::RunApartCall(argc, argv, &exitCode)) return exitCode;
  exitCode = Run(tdctl::Arguments(argv + 1, argv + argc));
  tdctl::FlushOutput();
  return exitCode;
}
