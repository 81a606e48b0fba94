// tdctl.exe as a batch file or an installer runs it: command lines, the lines it prints and
// its exit codes, without a manager and against the stand-in, whose record shows what reached
// the manager (and that a refused command line reached nothing).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "known_names.h"
#include "module_path.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdctl_run.h"

namespace {

using tdctl_test::Lines;
using tdctl_test::Outcome;
using tdctl_test::RunTdctl;
using tdctl_test::Tdctl;
using test_support::MenuLine;
using test_support::RequestLine;
using test_support::Standin;

// In the rows below, a library result gives a small exit code that matches the low digits of its
// value: 0x10000003 exits with 3, 0x10000008 with 8. A refused command line has to be told apart
// from all of those, so it gets a number of its own. It is an int here and is cast where it meets
// the DWORD exit code.
constexpr int kExitUsage = 64;

// The result lines are compared whole, with name, value and wording, so any change to the text
// tdctl prints for a result has to be made here too.
const char kOk[] = "TD_OK (0x00000000): success";
const char kNotRunning[] =
    "TDERR_NOT_RUNNING (0x10000001): the sync manager's window does not exist";
const char kNotConfirmed[] =
    "TDERR_NOT_CONFIRMED (0x10000003): the manager did not acknowledge the request, or a "
    "setting read back differs";

// --- without a manager -------------------------------------------------------------------

struct PlainRow {
  const char* arguments;
  DWORD exitCode;
  // The whole of stdout in order, the result line last; a missing or an extra line fails the row.
  Lines out;
};

// The rows share one set-up, and nothing is reset between them. The comm rows depend on no
// transport being stored, so a row that writes a setting would change what the rows after it read;
// such cases belong in a test of their own.
TEST_F(Tdctl, WithoutManager) {
  // The version row shows how the number splits: in 0x00010002 the high word is 1 and the low word
  // is 2, printed as 1.2. The stop row succeeds with 0 although no manager exists, while the
  // requests that need one exit with 1.
  const PlainRow kRows[] = {
      {"version", 0, {"API version: 1.2 (0x00010002)", kOk}},
      {"check", 1, {kNotRunning}},
      {"sync-status", 1, {kNotRunning}},
      {"show custom", 1, {kNotRunning}},
      {"show setup", 1, {kNotRunning}},
      {"log 7", 1, {kNotRunning}},
      {"file-link 0xFFFFFFFF", 1, {kNotRunning}},
      {"reset-comm", 1, {kNotRunning}},
      {"refresh-conduits", 1, {kNotRunning}},
      {"stop", 0, {"stop: the manager was not running; nothing was done", kOk}},
      // Nothing stored: local counts as on, the others as off.
      {"comm",
       0,
       {"local: on (1)", "modem: off (0)", "network: off (0)", "infrared: off (0)", "usb: off (0)",
        kOk}},
      {"comm infrared", 0, {"infrared: off (0)", kOk}},
      // No path registered: the manager cannot be started.
      {"start --v",
       8,
       {"start: the manager's program could not be started, or no window of it appeared in "
        "time ('tdctl status' explains the stored path)",
        "TDERR_LAUNCH_FAILED (0x10000008): the manager could not be started, or its window "
        "did not appear in time"}},
  };
  for (const PlainRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.out, row.out);
    // Library failures are reported on stdout like any other result; stderr stays empty for them
    // and carries text only when the command line itself is refused.
    EXPECT_EQ(outcome.err, Lines{});
  }
}

// Each call is a process of its own and no manager runs, so the last call can learn of the first
// two only through the stored settings. Both switches go against the default (modem counts as off,
// local as on), so a write that got lost would show.
TEST_F(Tdctl, TransportsSwitchedWithoutManagerReadBackFromTheSettings) {
  Outcome on = RunTdctl("comm modem on");
  EXPECT_EQ(on.exitCode, 0u);
  EXPECT_EQ(on.out, Lines{kOk});
  Outcome off = RunTdctl("comm local off");
  EXPECT_EQ(off.exitCode, 0u);
  Outcome all = RunTdctl("comm");
  EXPECT_EQ(all.out, (Lines{"local: off (0)", "modem: on (1)", "network: off (0)",
                            "infrared: off (0)", "usb: off (0)", kOk}));
}

TEST_F(Tdctl, StoredValuesThatAreNeitherOnNorOffAreShownAsTheyAre) {
  // 7 is neither 0 nor 1. The stored number must come through as it is and not be folded into
  // "on", unlike the manager's reply to sync-status, where 7 is shown as 1.
  DWORD seven = 7;
  test_support::SetUserValue(known::kUsbSection, known::kUsbValue, REG_DWORD, &seven, sizeof seven);
  Outcome outcome = RunTdctl("comm usb");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.out, (Lines{"usb: 7 (neither on nor off)", kOk}));
}

// --- refused command lines ---------------------------------------------------------------

struct BadRow {
  const char* arguments;
  const char* error;  // the first line on stderr
};

// Each runs with a stand-in that would record any request, and must reach nothing.
TEST_F(Tdctl, BadCommandLinesAreRefusedBeforeTheLibraryIsCalled) {
  // The number rows sit on the edges of 32 bits: 4294967295 is the largest value taken, and
  // 4294967296 and 0x100000000 are both one more. "-1" must not wrap round to 0xFFFFFFFF, "0x" has
  // no digits, and "12abc" must not be read as 12.
  const BadRow kRows[] = {
      {"", "tdctl: no command given"},
      {"frobnicate", "tdctl: unknown command 'frobnicate'"},
      // Words are taken in any case, but not misspelt.
      {"Chek", "tdctl: unknown command 'Chek'"},
      {"help frobnicate", "tdctl: unknown command 'frobnicate'"},
      {"help log file-link", "tdctl: help takes one command name"},
      {"check now", "tdctl: unexpected argument 'now'"},
      {"stop now", "tdctl: unexpected argument 'now'"},
      {"reset-comm 1", "tdctl: unexpected argument '1'"},
      {"show", "tdctl: missing dialog: custom or setup"},
      {"show about", "tdctl: unknown dialog 'about': give custom or setup"},
      {"show setup custom", "tdctl: unexpected argument 'custom'"},
      {"log", "tdctl: missing <value>"},
      {"log 1 2", "tdctl: unexpected argument '2'"},
      {"log -1", "tdctl: bad value '-1': give 0 to 4294967295, or 0x0 to 0xFFFFFFFF"},
      {"log 4294967296",
       "tdctl: bad value '4294967296': give 0 to 4294967295, or 0x0 to 0xFFFFFFFF"},
      {"file-link 0x100000000",
       "tdctl: bad value '0x100000000': give 0 to 4294967295, or 0x0 to 0xFFFFFFFF"},
      {"file-link 12abc", "tdctl: bad value '12abc': give 0 to 4294967295, or 0x0 to 0xFFFFFFFF"},
      {"file-link 0x", "tdctl: bad value '0x': give 0 to 4294967295, or 0x0 to 0xFFFFFFFF"},
      {"comm bluetooth",
       "tdctl: unknown transport 'bluetooth': give local, modem, network, "
       "infrared or usb"},
      {"comm 4 on", "tdctl: unknown transport '4': give local, modem, network, infrared or usb"},
      {"comm usb 1", "tdctl: unknown status '1': give on or off"},
      {"comm modem on now", "tdctl: unexpected argument 'now'"},
      {"restart --x", "tdctl: unknown option '--x'"},
      {"restart --flags", "tdctl: missing value after --flags"},
      {"restart --flags=0x1G",
       "tdctl: bad value '0x1G' for --flags: give 0 to 4294967295, or "
       "0x0 to 0xFFFFFFFF"},
      {"restart -v", "tdctl: unknown option '-v'"},
  };
  Standin standin;
  ASSERT_TRUE(standin.Running());
  for (const BadRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, static_cast<DWORD>(kExitUsage));
    EXPECT_EQ(outcome.out, Lines{});
    // An ASSERT, because the next lines index err[0] and err[1]. If it fails, the test ends here
    // and the remaining rows do not run.
    ASSERT_GE(outcome.err.size(), 2u);
    EXPECT_EQ(outcome.err[0], row.error);
    // 13 is the length of "usage: tdctl " with its last space, so only that prefix is compared and
    // the rest of the usage line may differ from command to command. The line is printed when the
    // comparison fails.
    EXPECT_EQ(outcome.err[1].compare(0, 13, "usage: tdctl "), 0) << outcome.err[1];
  }
  // Looked at once, after the loop: a request sent by any row shows up here, but outside the
  // trace, so the recorded line itself has to tell which command sent it.
  EXPECT_EQ(standin.Messages(), Lines{});
  EXPECT_TRUE(standin.Running());
  // The record alone is not enough, since transports can be switched by writing settings without a
  // request. A refused "comm usb 1", for instance, must not have left the usb key behind.
  EXPECT_FALSE(test_support::UserKeyExists(known::kManagerSection));
  EXPECT_FALSE(test_support::UserKeyExists(known::kUsbSection));
}

TEST_F(Tdctl, HelpGoesToStdoutAndCallsNothing) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  Outcome usage = RunTdctl("--help");
  EXPECT_EQ(usage.exitCode, 0u);
  EXPECT_EQ(usage.err, Lines{});
  ASSERT_FALSE(usage.out.empty());
  EXPECT_EQ(usage.out[0], "usage: tdctl <command> [arguments]");
  const std::string usageExit = "  64  unknown command or bad arguments; TDAPI.dll was not called";
  const std::string notRunningExit = "   1  TDERR_NOT_RUNNING";
  bool listsUsageExit = false, listsNotRunningExit = false;
  // The exit code table is searched line by line and not by position, so lines may be added around
  // it. Each comparison takes the full line, though, and the leading blanks that align the numbers
  // count.
  for (const std::string& line : usage.out) {
    listsUsageExit |= line == usageExit;
    listsNotRunningExit |= line == notRunningExit;
  }
  EXPECT_TRUE(listsUsageExit);
  EXPECT_TRUE(listsNotRunningExit);

  for (const char* arguments : {"help stop", "stop --help"}) {
    SCOPED_TRACE(arguments);
    Outcome help = RunTdctl(arguments);
    EXPECT_EQ(help.exitCode, 0u);
    ASSERT_FALSE(help.out.empty());
    EXPECT_EQ(help.out[0], "usage: tdctl stop");
  }
  Outcome start = RunTdctl("help start");
  // Here a part of a line is enough, as the option is followed by its description.
  bool listsRaw = false;
  for (const std::string& line : start.out) {
    listsRaw |= line.find("--flags N") != std::string::npos;
  }
  EXPECT_TRUE(listsRaw);
  // The commands that read the stored path say where it is.
  const std::string userKey = std::string("  HKEY_CURRENT_USER\\") + known::kUserRoot +
                              known::kCoreSection;
  const std::string machineKey = std::string("  HKEY_LOCAL_MACHINE\\") + known::kMachineRoot +
                                 known::kCoreSection;
  const std::string value = std::string("value ") + known::kPathValue + " (REG_SZ)";
  for (const char* command : {"start", "restart", "status"}) {
    SCOPED_TRACE(command);
    Outcome help = RunTdctl(std::string("help ") + command);
    EXPECT_EQ(help.exitCode, 0u);
    // Looks for the text anywhere within a single line, so a key or value name that the help wraps
    // over two lines would not be found. It refers to the help of this pass and is therefore
    // defined inside the loop.
    const auto has = [&help](const std::string& text) {
      for (const std::string& line : help.out) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    };
    EXPECT_TRUE(has(value));
    EXPECT_TRUE(has(userKey)) << userKey;
    EXPECT_TRUE(has(machineKey)) << machineKey;
  }
  EXPECT_EQ(standin.Messages(), Lines{});
  EXPECT_TRUE(standin.Running());
}

// --- against the stand-in ----------------------------------------------------------------

struct StandinRow {
  std::vector<std::string> options;
  const char* arguments;
  DWORD exitCode;
  Lines out;
  Lines messages;  // what the stand-in recorded
};

TEST_F(Tdctl, AgainstTheStandin) {
  const StandinRow kRows[] = {
      {{},
       "check",
       0,
       {"manager: running, serves this interface", kOk},
       {RequestLine(known::kCheckApiStatus)}},
      {{"--check-reply=0"}, "check", 3, {kNotConfirmed}, {RequestLine(known::kCheckApiStatus)}},
      {{},
       "sync-status",
       0,
       {"synchronisation: not in progress (0)", kOk},
       {RequestLine(known::kGetSyncStatus)}},
      {{"--sync-reply=7"},
       "sync-status",
       0,
       {"synchronisation: in progress (1)", kOk},
       {RequestLine(known::kGetSyncStatus)}},
      {{}, "show custom", 0, {kOk}, {RequestLine(known::kDisplayCustomDlg)}},
      {{}, "show setup", 0, {kOk}, {RequestLine(known::kDisplaySetupDlg)}},
      {{}, "log 42", 0, {kOk}, {RequestLine(known::kDisplayLog, 0x2A)}},
      // A number is read by its value, whatever its leading zeros, in every place tdctl reads one.
      {{}, "log 000000000042", 0, {kOk}, {RequestLine(known::kDisplayLog, 0x2A)}},
      {{}, "file-link 0x0000000000000007", 0, {kOk}, {RequestLine(known::kDisplayFileLink, 7)}},
      {{},
       "--timeout=00000000001 check",
       0,
       {"manager: running, serves this interface", kOk},
       {RequestLine(known::kCheckApiStatus)}},
      {{},
       "check --timeout 0000000000000000000030",
       0,
       {"manager: running, serves this interface", kOk},
       {RequestLine(known::kCheckApiStatus)}},
      // 32-bit values reach the manager unchanged, also from a 64-bit tdctl (zero-extended).
      {{}, "log 0xFFFFFFFF", 0, {kOk}, {RequestLine(known::kDisplayLog, 0xFFFFFFFF)}},
      {{}, "file-link 0x80000000", 0, {kOk}, {RequestLine(known::kDisplayFileLink, 0x80000000)}},
      {{}, "file-link 0", 0, {kOk}, {RequestLine(known::kDisplayFileLink)}},
      {{}, "reset-comm", 0, {kOk}, {RequestLine(known::kResetComm)}},
      {{}, "refresh-conduits", 0, {kOk}, {RequestLine(known::kRefreshConduitInfo)}},
      {{"--refresh-reply=5"},
       "refresh-conduits",
       11,
       {"manager reply: 0x00000005", "0x00000005: not a result code of TDAPI.dll"},
       {RequestLine(known::kRefreshConduitInfo)}},
      {{"--quit=refuse"},
       "stop",
       6,
       {"stop: the manager refused at once to quit (or the request did not reach it); it still "
        "runs",
        "TDERR_STOP_FAILED (0x10000006): the manager refused to quit or its window did not go "
        "away in time"},
       {RequestLine(known::kQuit)}},
      // A running manager is not started again, whatever the switches.
      {{},
       "start --d --c",
       0,
       {"start: the manager was running already; nothing was started", kOk},
       {}},
      // Transports: a menu command for the four, a settings write and a reset for usb.
      {{}, "comm network on", 0, {kOk}, {MenuLine(known::kMenuNetwork)}},
      {{}, "comm local off", 0, {kOk}, {MenuLine(known::kMenuLocal)}},
      {{}, "comm local on", 0, {kOk}, {}},
      {{"--menu=ignore"}, "comm infrared on", 3, {kNotConfirmed}, {MenuLine(known::kMenuInfrared)}},
      {{}, "comm usb on", 0, {kOk}, {RequestLine(known::kResetComm)}},
      {{}, "comm modem", 0, {"modem: off (0)", kOk}, {}},
  };
  tdctl_test::RowStandins standins;
  for (const StandinRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    test_support::DeleteManagerSettings();
    ASSERT_TRUE(standins.Start(row.options, row.messages));
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, Lines{});
    EXPECT_EQ(standins.Messages(), row.messages);
  }
}

TEST_F(Tdctl, StopEndsTheStandin) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  Outcome outcome = RunTdctl("stop");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.out, (Lines{"stop: the manager was running and has stopped", kOk}));
  EXPECT_EQ(standin.Messages(), Lines{RequestLine(known::kQuit)});
  // tdctl reports success once the manager's window has gone, and the process may live a little
  // longer; so its end is waited for and not merely tested.
  EXPECT_TRUE(standin.WaitForExit(60000));
}

// Covers both ways of switching side by side: modem goes through a menu command, usb through a
// settings write followed by a reset. The closing "comm" sees both, and the record holds just two
// lines, so reading the transports sends nothing to the manager.
TEST_F(Tdctl, SwitchedTransportsReadBackThroughTheStandin) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  EXPECT_EQ(RunTdctl("comm modem on").exitCode, 0u);
  EXPECT_EQ(RunTdctl("comm usb on").exitCode, 0u);
  Outcome all = RunTdctl("comm");
  EXPECT_EQ(all.exitCode, 0u);
  EXPECT_EQ(all.out, (Lines{"local: on (1)", "modem: on (1)", "network: off (0)",
                            "infrared: off (0)", "usb: on (1)", kOk}));
  EXPECT_EQ(standin.Messages(),
            (Lines{MenuLine(known::kMenuModem), RequestLine(known::kResetComm)}));
}

// --- starting the manager ----------------------------------------------------------------

// The manager before the call, the stored path, the command; its exit code (the library's
// result, as ever) and what tdctl says it did: in words before the result line, and as the
// key outcome.
struct OutcomeRow {
  std::vector<std::string> before;  // the options of a stand-in running before; {"-"}: none
  const char* path;                 // "standin", "none" or "expand" (a REG_EXPAND_SZ path)
  const char* arguments;
  DWORD exitCode;
  // The word that --format=kv prints after "outcome=". It separates cases that share an exit code,
  // such as "refused" and "still_closing", which both exit with 6.
  const char* outcome;
  const char* says;  // the line before the result line
};

const char kNone[] = "-";

// The stand-in that the library starts gets only the switches, so it records through the
// environment that it inherits from tdctl.
class TdctlLaunch : public Tdctl {
 protected:
  void SetUp() override {
    Tdctl::SetUp();
    std::string path = test_support::StandinPath();
    // The size passed is one more than the string's length, because REG_SZ data includes the
    // terminating null. Tests that need another path, or none, have to replace or delete this
    // value, as ExpectOutcomes does.
    test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_SZ, path.c_str(),
                               static_cast<DWORD>(path.size() + 1));
    environment_.Set("TDSTANDIN_RECORD", record_);
    environment_.Set("TDSTANDIN_QUIET", "1");
  }
  void TearDown() override {
    Tdctl::TearDown();
    DeleteFileA(record_.c_str());
  }

  // A record of its own for the next start: a stand-in that has quit may still hold the last
  // one open for a moment after its window has gone, and would keep it from being deleted.
  void FreshRecord() {
    // Has to be called before the tdctl run whose start is to be recorded, since the name travels
    // through the environment at launch. If the old file cannot be deleted yet, the new start is
    // still recorded apart from it.
    DeleteFileA(record_.c_str());
    record_ = test_support::TempFilePath("started");
    environment_.Set("TDSTANDIN_RECORD", record_);
  }

  // The command line the started stand-in received, from its record.
  std::string StartedCommandLine() const {
    // The line is returned whole, with its brackets, so that the blank before each switch can be
    // checked as well. The text returned when there is no such line matches no expected command
    // line, so a start that did not happen fails the comparison with a readable message.
    for (const std::string& line : test_support::ReadLines(record_)) {
      if (line.compare(0, 8, "cmdline ") == 0) return line;
    }
    return "(no stand-in started)";
  }

  // Initialised with the fixture object, hence before SetUp puts the name into the environment.
  std::string record_ = test_support::TempFilePath("started");

  // Runs each row twice, for the words (text) and the key (kv), each from a fresh start.
  void ExpectOutcomes(const std::vector<OutcomeRow>& rows) {
    // A path of "none" has no branch below: deleting the settings also removes the path that SetUp
    // stored, and nothing is written in its place.
    const std::string standinPath = test_support::StandinPath();
    for (const OutcomeRow& row : rows) {
      for (bool kv : {false, true}) {
        SCOPED_TRACE(std::string(row.arguments) + (kv ? " --format=kv" : "") + ", manager " +
                     (row.before == std::vector<std::string>{kNone} ? "none" : "running"));
        test_support::EndStrayManagers();
        test_support::DeleteManagerSettings();
        FreshRecord();
        if (std::string(row.path) == "standin") {
          test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_SZ,
                                     standinPath.c_str(),
                                     static_cast<DWORD>(standinPath.size() + 1));
        } else if (std::string(row.path) == "expand") {
          // The same text as for "standin", only the registry type differs. The row that uses it
          // expects "path_unreadable" and exit code 7, so the type alone decides.
          test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_EXPAND_SZ,
                                     standinPath.c_str(),
                                     static_cast<DWORD>(standinPath.size() + 1));
        }
        // Held by pointer because only some rows want a manager beforehand. It is declared outside
        // the if so that it lives until the command has run and been checked, and goes at the end
        // of the pass.
        std::unique_ptr<Standin> before;
        if (row.before != std::vector<std::string>{kNone}) {
          before.reset(new Standin(row.before));
          ASSERT_TRUE(before->Running());
        }

        Outcome outcome = RunTdctl(std::string(row.arguments) + (kv ? " --format=kv" : ""));
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        // Guards the front() calls below. A failed ASSERT returns from this helper, so the
        // remaining rows are skipped.
        ASSERT_FALSE(outcome.out.empty());
        // In kv form only the first line is checked, and further keys may follow it. In words the
        // output must be exactly two lines, the sentence and the result line, whose code is
        // already covered by the exit code.
        if (kv) {
          EXPECT_EQ(outcome.out.front(), std::string("outcome=") + row.outcome);
        } else {
          EXPECT_EQ(outcome.out.size(), 2u);
          EXPECT_EQ(outcome.out.front(), row.says);
        }
      }
    }
    test_support::EndStrayManagers();
  }
};

struct LaunchRow {
  const char* arguments;
  const char* commandLine;
};

const char kLaunched[] =
    "start: the manager was not running; it was started, and its window appeared";

TEST_F(TdctlLaunch, EachLaunchOptionGivesItsSwitch) {
  const LaunchRow kRows[] = {
      {"start --r", "cmdline [ -r]"},
      {"start --d", "cmdline [ -d]"},
      {"start --r --d", "cmdline [ -d]"},
      {"start --v", "cmdline [ -v]"},
      {"start --l1", "cmdline [ -l1]"},
      {"start --l2", "cmdline [ -l2]"},
      {"start --c", "cmdline [ -c]"},
      {"start --ic", "cmdline [ -ic]"},
      {"start --ic --c --l2 --l1 --v --d", "cmdline [ -d -v -l1 -l2 -c -ic]"},
      {"start --flags 0x3", "cmdline [ -d]"},
      {"start --flags=65536 --flags 0x10", "cmdline [ -v -c]"},
      {"start --flags 0xFFFFFFFF", "cmdline [ -d -v -l1 -l2 -c -ic]"},
      {"start --flags=000000000000065536", "cmdline [ -c]"},
  };
  for (const LaunchRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    FreshRecord();
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.out, (Lines{kLaunched, kOk}));
    EXPECT_EQ(StartedCommandLine(), row.commandLine);
    Outcome stop = RunTdctl("stop");
    EXPECT_EQ(stop.exitCode, 0u);
    test_support::EndStrayManagers();
  }
}

TEST_F(TdctlLaunch, RestartQuitsTheRunningManagerAndStartsItWithTheSwitches) {
  Standin running;
  ASSERT_TRUE(running.Running());
  Outcome outcome = RunTdctl("restart --l2 --r");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.out, (Lines{"restart: the manager was stopped and started again", kOk}));
  EXPECT_EQ(running.Messages(), Lines{RequestLine(known::kQuit)});
  EXPECT_TRUE(running.WaitForExit(60000));
  EXPECT_EQ(StartedCommandLine(), "cmdline [ -r -l2]");
  // The old process has ended by now, so it is the new one that answers.
  EXPECT_EQ(RunTdctl("check").exitCode, 0u);
}

TEST_F(TdctlLaunch, WithoutOptionsTheCommandLineIsEmpty) {
  // With no manager running, restart does the same as start and differs only in the word before
  // the colon. Each pass therefore has to end what it launched, or restart would find a manager to
  // stop.
  for (const char* arguments : {"start", "restart"}) {
    SCOPED_TRACE(arguments);
    FreshRecord();
    Outcome outcome = RunTdctl(arguments);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.out,
              (Lines{std::string(arguments) +
                         ": the manager was not running; it was started, and its window appeared",
                     kOk}));
    // An empty command line is the platform's to fill: Wine puts the quoted program name in
    // its place, Windows may pass it on empty.
    std::string received = StartedCommandLine();
    std::string quoted = "cmdline [\"" + test_support::StandinPath() + "\"]";
    EXPECT_TRUE(received == "cmdline []" || received == quoted) << received;
    test_support::EndStrayManagers();
  }
}

// --- what stop, start and restart did --------------------------------------------------------

// clang-format off
TEST_F(TdctlLaunch, StopSaysWhatItDid) {
  ExpectOutcomes({
      {{kNone}, "standin", "stop", 0, "was_not_running", "stop: the manager was not running; nothing was done"},
      {{}, "standin", "stop", 0, "stopped", "stop: the manager was running and has stopped"},
      {{"--quit=refuse"}, "standin", "stop", 6, "refused",
       "stop: the manager refused at once to quit (or the request did not reach it); it still runs"},
      // Acknowledged, but its window stays: the library's whole exit wait ran its course.
      {{"--quit=linger"}, "standin", "stop", 6, "still_closing",
       "stop: the manager's window was still there when the wait of about 6 s ended; it may still be closing ('tdctl wait stopped' waits for it)"},
  });
}

// Two failures are kept apart: without a stored path the launch is tried and fails with 8, while a
// path of the wrong registry type is rejected with 7 before anything is started.
TEST_F(TdctlLaunch, StartSaysWhatItDid) {
  ExpectOutcomes({
      {{kNone}, "standin", "start", 0, "launched",
       "start: the manager was not running; it was started, and its window appeared"},
      {{}, "standin", "start", 0, "already_running", "start: the manager was running already; nothing was started"},
      {{kNone}, "none", "start", 8, "launch_failed", "start: the manager's program could not be started, or no window of it appeared in time ('tdctl status' explains the stored path)"},
      {{kNone}, "expand", "start --v", 7, "path_unreadable",
       "start: the manager's program path cannot be read ('tdctl status' says why); nothing was started"},
  });
}

// The old manager is stopped before the new one is launched, so the last row ends with no manager
// at all: the quit succeeded, the launch did not, and the exit code is that of the launch, 8. If
// the old window stays, no launch is attempted and the code is 6.
TEST_F(TdctlLaunch, RestartSaysWhatItDid) {
  ExpectOutcomes({
      {{}, "standin", "restart", 0, "restarted", "restart: the manager was stopped and started again"},
      {{kNone}, "standin", "restart --v", 0, "launched",
       "restart: the manager was not running; it was started, and its window appeared"},
      // The restart does not look at the quit request's answer: the exit wait decides.
      {{"--quit=linger"}, "standin", "restart", 6, "still_closing",
       "restart: the manager's window was still there when the wait of about 6 s ended; nothing was started"},
      {{}, "none", "restart", 8, "launch_failed",
       "restart: the manager was stopped, but its program could not be started, or no window of it appeared in time ('tdctl status' explains the stored path)"},
  });
}
// clang-format on

}  // namespace
