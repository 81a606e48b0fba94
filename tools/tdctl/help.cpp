// The usage, the help of each command, and the refusal of a command line.
#include "commands.h"
#include "output.h"

namespace tdctl {
namespace {

// Shared by PrintHelp and UsageError, so help and a refusal show the same line. The synopsis may
// be empty but not null, since its first character is read; an empty one adds nothing, so the line
// does not end in a space.
std::string UsageLine(const Command& command) {
  std::string line = std::string("usage: tdctl ") + command.name;
  if (*command.synopsis != '\0') line += std::string(" ") + command.synopsis;
  return line;
}

// The command list; optionsAt says where the options are explained (the full usage explains
// them below the list, a refused command line points to the full usage).
void PrintCommandList(FILE* out, const char* optionsAt) {
  // The string is a printf format: its one %s takes optionsAt, and a percent sign added to the
  // wording would have to be doubled.
  fprintf(out,
          "usage: tdctl <command> [arguments]\n"
          "       tdctl help <command>\n"
          "       tdctl --version\n"
          "Options --timeout=SECONDS, --format=text|kv|json and --quiet go before or after the\n"
          "command (%s).\n"
          "\n"
          "Controls the sync manager through TDAPI.dll and prints the outcome.\n"
          "\n"
          "Commands (command, transport and on/off words in any case):\n",
          optionsAt);
  for (const Command& command : AllCommands()) {
    std::string left = std::string(command.name);
    if (*command.synopsis != '\0') left += std::string(" ") + command.synopsis;
    // %-26s pads a short text but does not cut a long one, so a longer left part would push its
    // summary out of the column. With 26 characters both still share a line; with 27 the summary
    // goes to the next one.
    if (left.size() > 26) {
      // The empty string padded to 26 gives 2 + 26 + 2 = 30 blanks, the indent a summary has on a
      // shared line.
      fprintf(out, "  %s\n  %-26s  %s\n", left.c_str(), "", command.summary);
    } else {
      fprintf(out, "  %-26s  %s\n", left.c_str(), command.summary);
    }
  }
}

}  // namespace

void PrintUsage(FILE* out) {
  PrintCommandList(out, "explained below the commands");
  fputs(
      "\nOptions of every command, before or after it:\n"
      "  --timeout=SECONDS  give up after SECONDS (whole seconds; given once): when a call\n"
      "                     to the library has not returned by then, print one line naming\n"
      "                     it and what it waited for (the manager's answer, its window to\n"
      "                     appear, its window to go), and exit with 12; to tell a manager\n"
      "                     that takes no messages from one that does, tdctl first asks its\n"
      "                     window for nothing (WM_NULL), for up to 2 s. The request may\n"
      "                     still be in progress inside the manager after tdctl has exited:\n"
      "                     what it asked for may still happen, or have happened in part\n"
      "                     ('comm usb on' writes the setting before it asks the manager to\n"
      "                     take it up, so the setting may already be on). Without it, tdctl\n"
      "                     waits as long as the library does: for a manager that takes\n"
      "                     messages, until it answers; for one that takes none, 30 s per\n"
      "                     request, after which the call fails and tdctl says \"the\n"
      "                     manager's window exists but it took no messages for 30 s\"\n"
      "                     (key hung). A shorter --timeout cuts that wait short.\n"
      "  --format=FORMAT    text (for people, the default), kv (one key=value line per item)\n"
      "                     or json (one object on one line, non-ASCII as \\uXXXX). Keys:\n"
      "                     result (TD_OK, a TDERR_ name, OTHER for a manager reply that is\n"
      "                     no result code, TIMEOUT), code (0x%08X), exit (the exit code),\n"
      "                     and per command: api_version, api_version_code (version),\n"
      "                     serving (check), sync (sync-status), local, modem, network,\n"
      "                     infrared, usb (comm), reply (refresh-conduits), outcome (stop,\n"
      "                     start, restart: what the call did; see their help), state,\n"
      "                     reached (wait), call, waiting_for (answer, window, window_to_go),\n"
      "                     timeout\n"
      "                     (on exit 12), hung (1: a request gave up on a manager that took\n"
      "                     no messages), the keys of 'help status', tdctl_version,\n"
      "                     dll_file_version, dll_path (--version).\n"
      "                     Usage errors stay text on stderr in every format.\n"
      "                     A stored text (a path) that holds a byte below 0x20 or 0x7F, or\n"
      "                     begins with a double quote, or begins or ends with a space, is\n"
      "                     written in text and kv in double quotes with the escapes \\\\ \\\"\n"
      "                     \\t \\n \\r and \\xHH; so is one with a byte of 0x80 or more in kv\n"
      "                     (kv is ASCII), and in text one with a byte that the ANSI code\n"
      "                     page makes no character or a C1 control. Any other text stands\n"
      "                     as stored.\n"
      "  --quiet            print nothing on stdout; the exit code is kept (usage errors\n"
      "                     still go to stderr)\n"
      "  --version          print tdctl's version, TDAPI.dll's file version and the\n"
      "                     interface version\n"
      "A manager that start or restart launches gets none of tdctl's handles (the call is\n"
      "made in a copy of tdctl that has none), so out=$(tdctl start) returns as soon as\n"
      "tdctl exits.\n",
      out);
  fputs("\nExit codes:\n", out);
  for (const ResultCode& row : kResultCodes) {
    fprintf(out, "  %2d  %s\n", ExitCodeFor(row.code), row.name);
  }
  fprintf(out,
          "  %2d  refresh-conduits only: the manager's reply is no result code\n"
          "  %2d  --timeout: a call did not finish in time, or wait did not reach its state\n"
          "  %2d  status: something stands in the way of a start (see its diagnosis)\n"
          "  %2d  unknown command or bad arguments; TDAPI.dll was not called\n",
          kExitOtherResult, kExitTimeout, kExitStartBlocked, kExitUsage);
}

// No line end is added after details, so that text has to bring its own. It goes through %s, so a
// percent sign in it prints as it stands.
void PrintHelp(const Command& command, FILE* out) {
  fprintf(out, "%s\n\n%s", UsageLine(command).c_str(), command.details);
  // A null moreHelp means that details is all there is. Otherwise it is called only now, and the
  // string it returns lives until fprintf is done.
  if (command.moreHelp != nullptr) fprintf(out, "\n%s", command.moreHelp().c_str());
}

// Writes to stderr and bypasses PrintField and Finish, so a refusal shows even with --quiet and
// adds nothing to kv or json. A null command means the refusal is not tied to one, and the whole
// list is shown. Callers return the result, 64, as the exit code.
int UsageError(const Command* command, const std::string& message) {
  fprintf(stderr, "tdctl: %s\n", message.c_str());
  if (command == nullptr) {
    PrintCommandList(stderr, "'tdctl --help' explains them");
    fputs("Run 'tdctl --help' for the exit codes, 'tdctl help <command>' for one command.\n",
          stderr);
  } else {
    fprintf(stderr, "%s\nRun 'tdctl help %s' for details.\n", UsageLine(*command).c_str(),
            command->name);
  }
  return kExitUsage;
}

// command is a reference, so UsageError gets a non-null pointer and shows this command's usage
// line, not the list.
int UnexpectedArgument(const Command& command, const std::string& argument) {
  return UsageError(&command, "unexpected argument '" + argument + "'");
}

}  // namespace tdctl
