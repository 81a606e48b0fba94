#include "commands.h"

#include <cstdio>

#include "bounded_call.h"
#include "output.h"

namespace tdctl {
namespace {

// ---- One request each to the running manager, and the version.

// A command without arguments that makes one call; shows (may be null) prints what the result
// tells before the result line.
int NoArguments(const Command& self, const Arguments& arguments, const char* exportName,
                TDRESULT(WINAPI* call)(), void (*shows)(TDRESULT) = nullptr) {
  // Refused before the call, so a mistyped command line has no effect on the manager.
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  TDRESULT result = Bounded(exportName, call);
  // Runs after failures too, unlike the shows of ReportNumber, so a function passed here has to
  // look at the result itself before it claims anything.
  if (shows != nullptr) shows(result);
  return Report(result);
}

// Makes a call that gives one number, which shows prints on success, and reports the result.
int ReportNumber(const char* exportName, TDRESULT(WINAPI* call)(DWORD*), void (*shows)(DWORD)) {
  DWORD number = 0;
  TDRESULT result = Bounded(exportName, [&] { return call(&number); });
  // Without TD_OK the number may still be the initial 0, which would read as a real answer such as
  // "not in progress". Only the result line is printed then.
  if (result == TD_OK) shows(number);
  return Report(result);
}

// A command without arguments whose call gives one number.
int OneNumber(const Command& self, const Arguments& arguments, const char* exportName,
              TDRESULT(WINAPI* call)(DWORD*), void (*shows)(DWORD)) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  return ReportNumber(exportName, call, shows);
}

// Splits the number into its 16-bit halves: 0x00020005 gives 2 from the high half and 5 from the
// low, printed as "2.5". Each half has at most five digits, so the text needs no more than 12
// bytes with its dot and terminator. The split text and the whole code also go out as fields of
// their own, so a script need not take the line for people apart.
void PrintApiVersion(DWORD version) {
  char text[48];
  snprintf(text, sizeof text, "%lu.%lu", (version >> 16) & 0xFFFFUL, version & 0xFFFFUL);
  PrintValue("API version", std::string(text) + " (" + Hex32(version) + ")");
  PrintField("api_version", Field::Text(text));
  PrintField("api_version_code", Field::Text(Hex32(version)));
}

// For exports that take one 32-bit number. A missing value, a second argument and a value that
// does not parse each end in a usage error, so the call is made only with a number that was read
// in full.
int OneValue(const Command& self, const Arguments& arguments, const char* exportName,
             TDRESULT(WINAPI* call)(DWORD)) {
  if (arguments.empty()) return UsageError(&self, "missing <value>");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  DWORD value = 0;
  if (!ParseValue32(arguments[0], &value)) {
    return UsageError(&self, "bad value '" + arguments[0] + "': " + kValueRange);
  }
  return Report(Bounded(exportName, [&] { return call(value); }));
}

// Prints only the good news; any other result is left to the result line that NoArguments prints
// next.
void ShowServing(TDRESULT result) {
  if (result == TD_OK) {
    PrintItem("serving", "manager", "running, serves this interface", Field::Flag(true));
  }
}

// A running manager's reply is the result; one that is no result code is its own answer.
void ShowReply(TDRESULT result) {
  // A reply that happens to equal a known code is not shown here, because it cannot be told from
  // that code; the result line alone speaks for it.
  if (FindResultCode(result) == nullptr) {
    PrintItem("reply", "manager reply", Hex32(result), Field::Text(Hex32(result)));
  }
}

int RunVersion(const Command& self, const Arguments& arguments) {
  return OneNumber(self, arguments, "TdGetApiVersion", TdGetApiVersion, PrintApiVersion);
}

int RunCheck(const Command& self, const Arguments& arguments) {
  // ShowServing adds its line only when the manager acknowledged the interface.
  return NoArguments(self, arguments, "TdCheckApiStatus", TdCheckApiStatus, ShowServing);
}

int RunSyncStatus(const Command& self, const Arguments& arguments) {
  return OneNumber(self, arguments, "TdGetSyncStatus", TdGetSyncStatus, PrintSyncStatus);
}

// Two exports share this command, and the one argument picks between them. A missing or unknown
// word makes no call.
int RunShow(const Command& self, const Arguments& arguments) {
  if (arguments.empty()) return UsageError(&self, "missing dialog: custom or setup");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  if (IsWord(arguments[0], "custom")) {
    return Report(Bounded("TdDisplayCustomDlg", TdDisplayCustomDlg));
  }
  if (IsWord(arguments[0], "setup")) return Report(Bounded("TdDisplaySetupDlg", TdDisplaySetupDlg));
  return UsageError(&self, "unknown dialog '" + arguments[0] + "': give custom or setup");
}

int RunLog(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, "TdDisplayLog", TdDisplayLog);
}

int RunFileLink(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, "TdDisplayFileLink", TdDisplayFileLink);
}

int RunResetComm(const Command& self, const Arguments& arguments) {
  // No shows function is given, so the result line is the whole output.
  return NoArguments(self, arguments, "TdResetComm", TdResetComm);
}

int RunRefreshConduits(const Command& self, const Arguments& arguments) {
  return NoArguments(self, arguments, "TdRefreshConduitInfo", TdRefreshConduitInfo, ShowReply);
}

// ---- comm: reading and switching the transports.

// A stored status is whatever number is there; only 0 and 1 have a name.
std::string TransportStatusText(DWORD status) {
  // A stored 7, for example, gives "7 (neither on nor off)" rather than being rounded to on, so
  // odd settings stay visible.
  if (status == TD_COMM_ON) return "on (1)";
  if (status == TD_COMM_OFF) return "off (0)";
  return std::to_string(status) + " (neither on nor off)";
}

// The number of arguments selects the work: none reads every transport, one reads the named
// transport, two switch it. More than two are refused first, before anything is read or changed.
int RunComm(const Command& self, const Arguments& arguments) {
  if (arguments.size() > 2) return UnexpectedArgument(self, arguments[2]);
  if (arguments.empty()) {
    TDRESULT first = TD_OK;
    for (const manager_names::Transport& transport : manager_names::kTransports) {
      TDRESULT result = ReadTransport(transport);
      // Keeps the earliest failure while the loop goes on, so one unreadable transport does not
      // hide the others. If modem and usb both fail, modem's code decides the exit code; a later
      // success does not clear it.
      if (first == TD_OK) first = result;
    }
    return Report(first);
  }

  const manager_names::Transport* transport = FindTransport(arguments[0]);
  if (transport == nullptr) {
    return UsageError(&self, "unknown transport '" + arguments[0] +
                                 "': give local, modem, network, infrared or usb");
  }
  if (arguments.size() == 1) return Report(ReadTransport(*transport));

  // Left unset on purpose of the branches below: each one assigns it or returns before the call.
  DWORD status;
  if (IsWord(arguments[1], "on")) status = TD_COMM_ON;
  else if (IsWord(arguments[1], "off")) status = TD_COMM_OFF;
  else return UsageError(&self, "unknown status '" + arguments[1] + "': give on or off");
  // The lambda holds references to status and transport, locals of this function, so both must
  // stay alive for as long as the call can use them.
  return Report(
      Bounded("TdSetCommStatus", [&] { return TdSetCommStatus(transport->type, status); }));
}

// ---- stop, start and restart.

// The help of start and restart after their text: where the path is stored, the launch options.
std::string StartHelp() { return StoredPathHelp() + "\n" + LaunchOptionsHelp(); }

// What a stop, start or restart did, as far as tdctl can tell from outside: whether a window of
// the manager was there before the call, the result, and how long the call took. The library
// ends a stop that the manager refuses (or whose request does not reach it) before the exit
// wait; a stop that fails later comes from a wait that ran its course. (A manager that takes
// longer than the exit wait to refuse reads as still closing.)
struct Outcome {
  const char* word;  // the outcome key; null when the result tells nothing more
  std::string text;  // for people
};

// The exit wait less one of its pauses: the clock's granularity cannot make a wait that ran its
// course look shorter than this.
constexpr DWORD kExitWaitRanMs = manager_names::kExitWaitMs - manager_names::kWaitPollMs;

// Works only on its four arguments and calls nothing, so all that has to be observed is gathered
// by ReportAppStatus. The same result code can mean different things: TD_OK is "stopped",
// "was_not_running", "launched", "restarted" or "already_running", depending on the request and on
// whether a window was there before. The words are what scripts read under the key outcome and are
// listed in the help texts below, so both have to change together.
Outcome AppStatusOutcome(DWORD request, bool wasRunning, TDRESULT result, DWORD tookMs) {
  const bool restart = request == TD_APP_RESTART;
  switch (result) {
    case TD_OK:
      // Stop is settled first, because the test of wasRunning after it assumes a request that
      // starts the manager.
      if (request == TD_APP_STOP) {
        return wasRunning
                   ? Outcome{"stopped", "the manager was running and has stopped"}
                   : Outcome{"was_not_running", "the manager was not running; nothing was done"};
      }
      // Holds for start and restart alike: a restart that found no window had nothing to stop, so
      // it reports "launched" and not "restarted".
      if (!wasRunning) {
        return {"launched", "the manager was not running; it was started, and its window appeared"};
      }
      return restart ? Outcome{"restarted", "the manager was stopped and started again"}
                     : Outcome{"already_running",
                               "the manager was running already; nothing was started"};
    case TDERR_STOP_FAILED:
      // The time taken is the only clue to which kind of failure this was. A stop that fails after
      // 50 ms cannot have gone through the exit wait and reads as "refused"; one that fails once
      // the wait has run out reads as "still_closing".
      if (tookMs < kExitWaitRanMs) {
        return {"refused", restart
                               ? "the manager's quit request did not reach it; nothing was started"
                               : "the manager refused at once to quit (or the request did not "
                                 "reach it); it still runs"};
      }
      return {"still_closing",
              std::string("the manager's window was still there when the wait of about 6 s "
                          "ended") +
                  (restart ? "; nothing was started"
                           : "; it may still be closing ('tdctl wait stopped' waits for it)")};
    case TDERR_PATH_READ:
    case TDERR_LAUNCH_FAILED: {
      // Only a restart that found a window has stopped anything. For a start, or a restart with no
      // window before it, the sentence begins with "the manager's" and claims no stop.
      const std::string its = restart && wasRunning ? "the manager was stopped, but its"
                                                    : "the manager's";
      if (result == TDERR_PATH_READ) {
        return {"path_unreadable",
                its +
                    " program path cannot be read ('tdctl status' says why); nothing was "
                    "started"};
      }
      return {"launch_failed",
              its +
                  " program could not be started, or no window of it appeared in time "
                  "('tdctl status' explains the stored path)"};
    }
    // The null word tells ReportAppStatus to print no outcome; the result line then stands alone.
    default: return {nullptr, ""};
  }
}

// A stop or restart whose quit request the library gave up on a manager that took no messages.
Outcome HungOutcome(DWORD request) {
  return {"hung", HungText() + (request == TD_APP_RESTART
                                    ? "; it did not take the quit request, and nothing was started"
                                    : "; it did not take the quit request and still runs")};
}

// TdSetAppStatus(request, flags), with its outcome in words (and as the key outcome) before
// the result.
int ReportAppStatus(const Command& self, DWORD request, DWORD flags) {
  const bool wasRunning = ManagerWindowExists();
  const DWORD began = GetTickCount();
  TDRESULT result = BoundedSetAppStatus(request, flags);
  Outcome outcome = result == TDERR_STOP_FAILED && ManagerFoundHung()
                        ? HungOutcome(request)
                        : AppStatusOutcome(request, wasRunning, result, GetTickCount() - began);
  if (outcome.word != nullptr) {
    PrintItem("outcome", self.name, outcome.text, Field::Text(outcome.word));
  }
  DWORD exitCode = 0;
  if (result == TDERR_LAUNCH_FAILED && StartedProgramEndedWith(&exitCode)) {
    PrintItem("program_exit_code", "program",
              "ended with exit code " + std::to_string(exitCode) + " (" + Hex32(exitCode) +
                  ") before the manager's window appeared",
              Field::Number(exitCode));
  }
  return Report(result);
}

int RunStop(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  // Stop takes no launch options, so the flags are 0.
  return ReportAppStatus(self, TD_APP_STOP, 0);
}

// The common body of start and restart, which differ only in the request. All options are read
// before the manager is touched, so a bad option cannot leave a restart half done, with the
// manager stopped and not started again.
int RunWithFlags(const Command& self, const Arguments& arguments, DWORD request) {
  DWORD flags = 0;
  std::string error;
  if (!TakeLaunchOptions(arguments, &flags, &error)) return UsageError(&self, error);
  return ReportAppStatus(self, request, flags);
}

int RunStart(const Command& self, const Arguments& arguments) {
  return RunWithFlags(self, arguments, TD_APP_START);
}

int RunRestart(const Command& self, const Arguments& arguments) {
  return RunWithFlags(self, arguments, TD_APP_RESTART);
}

// ---- wait: until the manager is in a state, looking every 100 ms, bounded by --timeout if given.

constexpr DWORD kPollMs = 100;

// Every failure counts as "not yet", whether the manager is not running or does not confirm, so
// RunWait simply looks again.
bool IsServing() { return Bounded("TdCheckApiStatus", TdCheckApiStatus) == TD_OK; }

bool IsIdle() {
  DWORD status = 0;
  TDRESULT result = Bounded("TdGetSyncStatus", [&] { return TdGetSyncStatus(&status); });
  // Both tests are needed: after a failed call status may still be its initial 0, and a manager
  // that is not running would pass for idle.
  return result == TD_OK && status == 0;
}

bool IsRunning() { return ManagerWindowExists(); }
// The exact opposite of IsRunning, and like it a look for the window without a library call. A
// manager that has been asked to quit therefore counts as running until its window is gone.
bool IsStopped() { return !ManagerWindowExists(); }

// The name is both the word accepted on the command line and the text printed for the state, so a
// change to it changes the output too.
struct State {
  const char* name;
  bool (*reached)();
};

// A new state needs a row here, and also its word in the two usage messages of RunWait and in the
// help of wait, which spell the names out.
const State kStates[] = {
    {"running", IsRunning},
    {"serving", IsServing},
    {"stopped", IsStopped},
    {"idle", IsIdle},
};

// Polls the chosen condition until it holds. The arguments are settled before the first look, so a
// mistyped state fails at once instead of waiting for something that cannot come.
int RunWait(const Command& self, const Arguments& arguments) {
  if (arguments.empty())
    return UsageError(&self, "missing state: running, serving, stopped or idle");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  const State* state = nullptr;
  for (const State& candidate : kStates) {
    // The loop does not stop at a match; since the names differ, at most one row can set the
    // pointer.
    if (IsWord(arguments[0], candidate.name)) state = &candidate;
  }
  if (state == nullptr) {
    return UsageError(
        &self, "unknown state '" + arguments[0] + "': give running, serving, stopped or idle");
  }

  // Printed before the wait, so that the output names the state whether it is reached or the time
  // runs out.
  PrintField("state", Field::Text(state->name));
  for (;;) {
    // Looked at before the time left, so a state that already holds returns 0 without any pause,
    // and a state reached during the last pause still counts as reached.
    if (state->reached()) {
      PrintValue("manager", state->name);
      PrintField("reached", Field::Flag(true));
      return Finish(0);
    }
    DWORD left = TimeLeft();
    if (left == 0) {
      PrintField("reached", Field::Flag(false));
      // No return follows, and the loop would otherwise go on with a pause of 0, so this call is
      // relied on to end the process.
      EndWithTimeout(nullptr, nullptr,
                     std::string("tdctl: wait ") + state->name + ": not reached within " +
                         std::to_string(TimeLimitSeconds()) + " s");
    }
    // The last pause is cut to the time that remains: with 250 ms left the pauses are 100, 100 and
    // about 50 ms. The condition is then tested once more before the time limit is reported.
    Sleep(left < kPollMs ? left : kPollMs);
  }
}

}  // namespace

const std::vector<Command>& AllCommands() {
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
       "TD_OK also when it was not running; TDERR_STOP_FAILED when it refuses or stays.\n"
       "Says what it did (kv and json: outcome): stopped, was_not_running, refused (at once,\n"
       "or the request did not reach the manager), still_closing (the window was still there\n"
       "when the wait ended; 'tdctl wait stopped' waits for it to go), hung (its window took\n"
       "no messages for 30 s, when the library gave up the request).\n",
       RunStop, nullptr},
      {"start", "[launch options]", "start the manager with the chosen switches",
       "Calls TdSetAppStatus, request 1.\n"
       "Starts the manager from the path registered for it (per user first, then machine-wide;\n"
       "see below) with the switches the options choose, and waits up to about 120 seconds\n"
       "for its window. When the manager runs already, nothing is started and the options are\n"
       "ignored.\n"
       "Says what it did (kv and json: outcome): launched, already_running, path_unreadable,\n"
       "launch_failed (the program could not be started, ended before its window appeared, or\n"
       "no window of it appeared in time; one that runs is left running). When the program it\n"
       "started has ended, it says with which exit code (kv and json: program_exit_code).\n",
       RunStart, StartHelp},
      {"restart", "[launch options]", "quit the manager, then start it",
       "Calls TdSetAppStatus, request 2.\n"
       "Asks the running manager to quit, waits up to about 6 seconds for its window to go,\n"
       "then starts it as 'start' does, with the switches the options choose.\n"
       "Says what it did (kv and json: outcome): restarted, launched (it was not running),\n"
       "refused (the quit request did not reach the manager), still_closing (its window was\n"
       "still there when the wait ended; nothing was started), hung (its window took no\n"
       "messages for 30 s; nothing was started), and the failures of 'start'.\n",
       RunRestart, StartHelp},
      {"comm", "[local|modem|network|infrared|usb [on|off]]",
       "read the transports, or switch one on or off",
       "Calls TdGetCommStatus, TdSetCommStatus.\n"
       "With no transport, reads all five; with a transport alone, reads that one; with on or\n"
       "off, switches it. Transports: local (cable), modem, network, infrared, usb.\n"
       "Reading works whether or not the manager runs; a transport with nothing stored reads\n"
       "as its default (local on, the others off). Switching goes through the running manager\n"
       "(a menu command; for usb a settings write and a communications reset), or straight to\n"
       "the settings when it is not running, and is confirmed by reading the setting back.\n"
       "Transport and on/off words are taken in any case (Usb ON).\n"
       "With --timeout, a switch that did not finish may still be carried out by the manager\n"
       "after tdctl has exited; 'comm usb on' writes the setting before it asks a running\n"
       "manager to reset its communications, so after exit 12 the setting may already be on.\n",
       RunComm, nullptr},
      {"show", "custom|setup", "show the manager's custom or set-up dialog",
       "Calls TdDisplayCustomDlg, TdDisplaySetupDlg.\n"
       "Asks the running manager to show its custom dialog or its set-up dialog.\n",
       RunShow, nullptr},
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
      {"wait", "running|serving|stopped|idle", "wait until the manager is in a state",
       "Calls TdCheckApiStatus (serving), TdGetSyncStatus (idle).\n"
       "Looks every 100 ms until the manager is in the state and exits with 0:\n"
       "  running  a window of the manager's class exists\n"
       "  serving  the running manager acknowledges the interface check\n"
       "  stopped  no window of the manager's class exists\n"
       "  idle     the running manager says no synchronisation is in progress (a manager\n"
       "           that is not running is not idle: it cannot say)\n"
       "Without --timeout it waits without limit; with --timeout=SECONDS it exits with 12\n"
       "when the state is not reached in time, or when the manager does not answer.\n",
       RunWait, nullptr},
      {"status", "", "report the manager, the transports and the stored path",
       "Calls TdCheckApiStatus, TdGetSyncStatus (when the manager runs), TdGetCommStatus.\n"
       "One report for support and installers: whether a window of the manager's class exists,\n"
       "whether it serves the interface, the sync status, the five transports, and the\n"
       "manager's program path as stored per user and machine-wide (type, length, whether the\n"
       "file exists, whether the per-user value hides the machine-wide one; see below). The\n"
       "last line is a diagnosis: what would stand in the way of a start that has to launch\n"
       "the manager (no path stored, a per-user value of another type, a path of 512\n"
       "characters or more, a blank path, quotes, arguments, a relative path, a folder, a\n"
       "batch file, a missing file), or that nothing does. Characters that the ANSI code page\n"
       "cannot hold are no obstacle (a start reads the path as wide text); tdctl's output\n"
       "shows others in their place.\n"
       "It reads the registry itself and changes nothing. Exits with 0 when nothing stands in\n"
       "the way of a start, 13 when something does (the diagnosis says what).\n"
       "kv and json keys: window, serving, sync (only when the manager answered), local, modem,\n"
       "network, infrared, usb, user_path_type, user_path_length, user_path, user_path_exists,\n"
       "the same four for machine_path, machine_path_hidden, start_path, problem (none,\n"
       "no_path, wrong_type, too_long, unreadable, blank, quoted, arguments,\n"
       "relative, folder, batch, missing), diagnosis, exit.\n",
       RunStatus, StoredPathHelp},
  };
  return commands;
}

// Returns the address of a row in the static table, or null when no name matches, which the caller
// has to test. The comparison is the one used for transports, dialogs and states, so all words on
// the command line follow the same rule.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : AllCommands()) {
    if (IsWord(name, command.name)) return &command;
  }
  return nullptr;
}

// Prints either the status or, on failure, the result line under the same name, and leaves the
// exit code to the caller: RunComm may be reading several transports and reports once at the end.
TDRESULT ReadTransport(const manager_names::Transport& transport) {
  DWORD status = 0;
  TDRESULT result = Bounded("TdGetCommStatus",
                            [&] { return TdGetCommStatus(transport.type, &status); });
  const char* name = TransportName(transport);
  if (result == TD_OK) {
    // The name serves as key and as label. The number goes out as it was read, so a script sees a
    // stored 7 as 7 while people get the text that explains it.
    PrintItem(name, name, TransportStatusText(status), Field::Number(status));
  } else {
    PrintValue(name, ResultLine(result));
  }
  return result;
}

// Anything but 0 counts as in progress, which agrees with IsIdle, where only 0 is idle. The field
// carries the number as the manager gave it.
void PrintSyncStatus(DWORD status) {
  PrintItem("sync", "synchronisation", status != 0 ? "in progress (1)" : "not in progress (0)",
            Field::Number(status));
}

// Shares ReportNumber and PrintApiVersion with the version command, so both print the same lines;
// it skips OneNumber because there are no arguments to check here.
int ReportApiVersion() { return ReportNumber("TdGetApiVersion", TdGetApiVersion, PrintApiVersion); }

}  // namespace tdctl
