// tdctl's commands: one row each in the command table (commands.cpp), with its usage and help
// texts and a handler that checks every argument before it calls the library. One command per
// export of TDAPI.dll (the two dialogs share "show"), and wait and status for scripts. Also what
// the commands' rooms give each other: the help (help.cpp), and the reports that read the
// system beside the library (reports.cpp).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "manager_names.h"
#include "tdapi.h"

namespace tdctl {

struct Command;
// Returns the process exit code.
using Handler = int (*)(const Command& self, const Arguments& arguments);

struct Command {
  const char* name;
  const char* synopsis;  // what follows the name in a usage line; "" for none
  const char* summary;   // one line for the command list
  const char* details;   // the body of 'tdctl help <name>'
  Handler run;
  std::string (*moreHelp)();  // generated part of the help (the launch options); may be null
};

// Every command, in the order the usage lists them.
const std::vector<Command>& AllCommands();
const Command* FindCommand(const std::string& name);

// Reads one transport (bounded like every call) and prints it: its status, or the failure.
TDRESULT ReadTransport(const manager_names::Transport& transport);

// The sync status as sync-status and status print it.
void PrintSyncStatus(DWORD status);

// TdGetApiVersion, as 'version' and --version report it: the version, then the result. Returns
// the exit code.
int ReportApiVersion();

// ---- help.cpp

// The general usage: the command list and the exit codes.
void PrintUsage(FILE* out);

// 'tdctl help <command>': its usage line and details.
void PrintHelp(const Command& command, FILE* out);

// Refuses a command line: "tdctl: <message>" and the command's usage (the command list when
// command is null) on stderr. Returns kExitUsage.
int UsageError(const Command* command, const std::string& message);

// The usage error for an argument the command does not take.
int UnexpectedArgument(const Command& command, const std::string& argument);

// ---- reports.cpp

// status: the manager, the transports, and what a start would make of the stored program path.
int RunStatus(const Command& self, const Arguments& arguments);

// tdctl --version: tdctl's own version, the file version of the TDAPI.dll it has loaded, and
// the interface version that library serves.
int RunVersionOption();

// Where the manager's program path is stored, for the help of the commands that read it.
std::string StoredPathHelp();

}  // namespace tdctl
