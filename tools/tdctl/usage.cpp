/*
 * Builds tdctl's help and refusal texts by walking the command list and the result code table, so
 * a new entry in either appears without a change here. Help goes to the stream the caller names,
 * while a refused command line is always reported on stderr. The refusal functions print first and
 * hand back the exit code, which the caller still has to return.
 */
#include "usage.h"

#include "result_codes.h"

namespace tdctl {
namespace {

std::string UsageLine(const Command& command) {
  std::string line = std::string("usage: tdctl ") + command.name;
  // The synopsis is dereferenced, so a command without one needs an empty string, not null;
  // moreHelp may be null.
  if (*command.synopsis != '\0') line += std::string(" ") + command.synopsis;
  return line;
}

void PrintCommandList(FILE* out) {
  fputs("usage: tdctl <command> [arguments]\n"
        "       tdctl help <command>\n"
        "\n"
        "Controls the sync manager through TDAPI.dll and prints the outcome.\n"
        "\n"
        "Commands:\n",
        out);
  for (const Command& command : AllCommands()) {
    std::string left = std::string(command.name);
    if (*command.synopsis != '\0') left += std::string(" ") + command.synopsis;
    // A 29-character left side would push its summary out of the column, so that summary goes on a
    // second row behind 26 blanks; exactly 26 still fits on one row.
    if (left.size() > 26) {
      fprintf(out, "  %s\n  %-26s  %s\n", left.c_str(), "", command.summary);
    } else {
      fprintf(out, "  %-26s  %s\n", left.c_str(), command.summary);
    }
  }
}

}  // namespace

void PrintUsage(FILE* out) {
  PrintCommandList(out);
  fputs("\nExit codes:\n", out);
  for (const ResultCode& row : kResultCodes) {
    fprintf(out, "  %2d  %s\n", ExitCodeFor(row.code), row.name);
  }
  fprintf(out,
          "  %2d  refresh-conduits only: the manager's reply is no result code\n"
          "  %2d  unknown command or bad arguments; TDAPI.dll was not called\n",
          kExitOtherResult, kExitUsage);
}

void PrintHelp(const Command& command, FILE* out) {
  fprintf(out, "%s\n\n%s", UsageLine(command).c_str(), command.details);
  if (command.moreHelp != nullptr) fprintf(out, "\n%s", command.moreHelp().c_str());
}

int UsageError(const Command* command, const std::string& message) {
  fprintf(stderr, "tdctl: %s\n", message.c_str());
  if (command == nullptr) {
    PrintCommandList(stderr);
    fputs("Run 'tdctl --help' for the exit codes, 'tdctl help <command>' for one command.\n",
          stderr);
  } else {
    fprintf(stderr, "%s\nRun 'tdctl help %s' for details.\n", UsageLine(*command).c_str(),
            command->name);
  }
  return kExitUsage;
}

int UnexpectedArgument(const Command& command, const std::string& argument) {
  return UsageError(&command, "unexpected argument '" + argument + "'");
}

}  // namespace tdctl
