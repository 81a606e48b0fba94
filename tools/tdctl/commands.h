// tdctl's commands: one per export of TDAPI.dll (two for the two dialogs share "show"), each
// with its help text and a handler that checks every argument before it calls the library.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tdapi.h"

namespace tdctl {

using Arguments = std::vector<std::string>;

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

// Handlers, by area.
int RunVersion(const Command&, const Arguments&);
int RunCheck(const Command&, const Arguments&);
int RunSyncStatus(const Command&, const Arguments&);
int RunShow(const Command&, const Arguments&);
int RunLog(const Command&, const Arguments&);
int RunFileLink(const Command&, const Arguments&);
int RunResetComm(const Command&, const Arguments&);
int RunRefreshConduits(const Command&, const Arguments&);
int RunComm(const Command&, const Arguments&);
int RunStop(const Command&, const Arguments&);
int RunStart(const Command&, const Arguments&);
int RunRestart(const Command&, const Arguments&);
int RunWait(const Command&, const Arguments&);
int RunStatus(const Command&, const Arguments&);

// tdctl --version.
int RunVersionOption();

// The interface version as 'version' and --version print it.
void PrintApiVersion(DWORD version);

// The launch options of start and restart, one per line, for their help.
std::string LaunchOptionsHelp();
// The help of start and restart after their text: where the path is stored, the launch options.
std::string StartHelp();

}  // namespace tdctl
