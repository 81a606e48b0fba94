// The command list: names, usage and help texts, and the handler of each.
#include "commands.h"

namespace tdctl {

// Each row is filled by position, in the field order of Command: name, synopsis, summary, details,
// handler, then the optional help function. Swapping two of the text fields in the struct would
// still compile and would print the wrong text. The order of the rows is also the order in which
// the usage lists the commands.
const std::vector<Command>& AllCommands() {
  // Built once, on the first call, and kept until the process ends. Because the vector is const
  // and is never rebuilt, references and pointers to its rows stay valid, which FindCommand relies
  // on when it hands out the address of a row.
  static const std::vector<Command> commands = {
      {"version", "", "print the interface version",
       "Calls TdGetApiVersion.\n"
       "Prints the version that TDAPI.dll serves: the major number in the high 16 bits, the\n"
       "minor in the low 16. Works whether or not the manager runs.\n",
       RunVersion, nullptr},
      {"check", "", "does the manager run and serve this interface?",
       "Calls TdCheckApiStatus.\n"
       "TD_OK when the running manager acknowledges the interface, TDERR_NOT_CONFIRMED when it\n"
       "runs but does not, TDERR_NOT_RUNNING when it is not running.\n",
       RunCheck, nullptr},
      {"sync-status", "", "is a synchronisation in progress?",
       "Calls TdGetSyncStatus.\n"
       "Asks the running manager whether it is synchronising and prints the answer:\n"
       "in progress (1) or not in progress (0).\n",
       RunSyncStatus, nullptr},
      {"stop", "", "stop the manager",
       "Calls TdSetAppStatus, request 0.\n"
       "Asks the running manager to quit and waits up to about 6 seconds for its window to go.\n"
       "TD_OK also when it was not running; TDERR_STOP_FAILED when it refuses or stays.\n",
       RunStop, nullptr},
      {"start", "[launch options]", "start the manager with the chosen switches",
       "Calls TdSetAppStatus, request 1.\n"
       "Starts the manager from the path registered for it (\"TandrelPath\" under \"Core\", per\n"
       "user first, then machine-wide) with the switches the options choose, and waits up to\n"
       "about 120 seconds for its window. When the manager runs already, nothing is started\n"
       "and the options are ignored.\n",
       RunStart, LaunchOptionsHelp},
      {"restart", "[launch options]", "quit the manager, then start it",
       "Calls TdSetAppStatus, request 2.\n"
       "Asks the running manager to quit, waits up to about 6 seconds for its window to go,\n"
       "then starts it as 'start' does, with the switches the options choose.\n",
       RunRestart, LaunchOptionsHelp},
      {"comm", "[local|modem|network|infrared|usb [on|off]]",
       "read the transports, or switch one on or off",
       "Calls TdGetCommStatus, TdSetCommStatus.\n"
       "With no transport, reads all five; with a transport alone, reads that one; with on or\n"
       "off, switches it. Transports: local (cable), modem, network, infrared, usb.\n"
       "Reading works whether or not the manager runs; a transport with nothing stored reads\n"
       "as its default (local on, the others off). Switching goes through the running manager\n"
       "(a menu command; for usb a settings write and a communications reset), or straight to\n"
       "the settings when it is not running, and is confirmed by reading the setting back.\n",
       RunComm, nullptr},
      {"show", "custom|setup", "show the manager's custom or set-up dialog",
       "Calls TdDisplayCustomDlg, TdDisplaySetupDlg.\n"
       "Asks the running manager to show its custom dialog or its set-up dialog.\n", RunShow,
       nullptr},
      {"log", "<value>", "show the manager's log",
       "Calls TdDisplayLog.\n"
       "Asks the running manager to show its log, handing it the value unchanged.\n"
       "The value is a 32-bit number: decimal, or hexadecimal with 0x (0 to 0xFFFFFFFF).\n",
       RunLog, nullptr},
      {"file-link", "<value>", "show a file link in the manager",
       "Calls TdDisplayFileLink.\n"
       "Asks the running manager to show a file link, handing it the value unchanged.\n"
       "The value is a 32-bit number: decimal, or hexadecimal with 0x (0 to 0xFFFFFFFF).\n",
       RunFileLink, nullptr},
      {"reset-comm", "", "make the manager take up changed transports",
       "Calls TdResetComm.\n"
       "Asks the running manager to reset its communications, so that it takes up changed\n"
       "transport settings.\n",
       RunResetComm, nullptr},
      {"refresh-conduits", "", "make the manager refresh its plug-in information",
       "Calls TdRefreshConduitInfo.\n"
       "Asks the running manager to refresh its plug-in (conduit) information. The manager's\n"
       "own reply is the result: a reply of 0 prints TD_OK; a reply that is no result code is\n"
       "printed as the manager's reply and exits with 11. A reply that equals a result code\n"
       "cannot be told from that code.\n",
       RunRefreshConduits, nullptr},
  };
  // Returned by reference: a copy would give each caller its own rows, and a pointer into such a
  // copy would dangle once the copy was gone.
  return commands;
}

// Looks through the rows from the top and stops at the first match. Returns null for an unknown or
// empty name, so the caller has to test the pointer before it uses the row's handler or texts.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : AllCommands()) {
    // Compares the characters of the name, not the pointers, and the case counts: "comm" finds its
    // row, "Comm" does not. The loop variable is a reference, so the address is that of the row
    // inside the static vector; with a loop variable held by value it would point to a local that
    // is gone after the return.
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace tdctl
