// tdctl: the sync manager from a console, a batch file or an installer, through TDAPI.dll.
// One command per export; the outcome is printed for a person and returned as the exit code.
#include <string>

#include "commands.h"
#include "usage.h"

namespace {

bool IsHelpOption(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

}  // namespace

int main(int argc, char** argv) {
  tdctl::Arguments arguments(argv + 1, argv + argc);
  if (arguments.empty()) return tdctl::UsageError(nullptr, "no command given");

  const std::string& name = arguments[0];
  if (IsHelpOption(name) || name == "help") {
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

  const tdctl::Command* command = tdctl::FindCommand(name);
  if (command == nullptr) return tdctl::UsageError(nullptr, "unknown command '" + name + "'");
  tdctl::Arguments rest(arguments.begin() + 1, arguments.end());
  for (const std::string& argument : rest) {
    if (IsHelpOption(argument)) {
      tdctl::PrintHelp(*command, stdout);
      return 0;
    }
  }
  return command->run(*command, rest);
}
