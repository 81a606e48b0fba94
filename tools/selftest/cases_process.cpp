// Stop, start and restart: the manager that the library starts from the stored path, the
// command line it hands over, and the managers that refuse to quit or linger.
#include "cases.h"
#include "manager_names.h"

namespace selftest {
namespace {

// Every flag of the manager's switches.
constexpr DWORD kEveryLaunchFlag = TD_LAUNCH_R | TD_LAUNCH_D | TD_LAUNCH_V | TD_LAUNCH_L1 |
                                   TD_LAUNCH_L2 | TD_LAUNCH_C | TD_LAUNCH_IC;
// A stop gives up after the exit wait; the clock's granularity can make it look a little
// shorter from outside, never by a whole pause.
constexpr DWORD kExitWaitSeenMs = manager_names::kExitWaitMs - manager_names::kWaitPollMs;

// The command line a start with flags hands the manager, from the manager's table of switches.
std::string SwitchesFor(DWORD flags) {
  std::string text;
  for (const manager_names::LaunchSwitch& entry : manager_names::kLaunchSwitches) {
    if ((flags & entry.flag) != 0 && (flags & entry.unlessFlag) == 0) text += entry.text;
  }
  return text;
}

bool ExpectCommandLines(Check* check, size_t count, const std::string& what) {
  const size_t seen = RecordedCommandLines().size();
  return check->Expect(seen == count, what + ": expected " + std::to_string(count) +
                                          " manager(s) started, the record shows " +
                                          std::to_string(seen));
}

bool ExpectStopped(Check* check, const std::string& after) {
  return check->Expect(ManagerWindow() == nullptr,
                       after + ": the manager's window should be gone, it is still there");
}

bool ExpectRunning(Check* check, const std::string& after) {
  return check->Expect(ManagerWindow() != nullptr,
                       after + ": the manager's window should still be there, it is gone");
}

}  // namespace

void StartWithSwitches(Check* check) {
  const DWORD rows[] = {kEveryLaunchFlag, TD_LAUNCH_R, TD_LAUNCH_R | TD_LAUNCH_D};
  size_t started = 0;
  for (DWORD flags : rows) {
    const std::string call = "TdSetAppStatus(start, " + Hex(flags) + ")";
    if (!StartManager(check, flags)) return;
    ++started;
    std::vector<std::string> lines = RecordedCommandLines();
    if (!ExpectCommandLines(check, started, call)) return;
    const std::string expected = CommandLineLine(SwitchesFor(flags));
    std::string what = call + ": the manager should have been handed \"";
    what += expected + "\", got \"" + lines.back() + "\"";
    if (!check->Expect(lines.back() == expected, what)) return;
    if (!check->ExpectResult("TdSetAppStatus(stop)", TD_OK, TdSetAppStatus(TD_APP_STOP, 0))) {
      return;
    }
    if (!ExpectStopped(check, "TdSetAppStatus(stop)")) return;
  }
}

void StartWithoutSwitches(Check* check) {
  if (!StartManager(check, 0)) return;
  std::vector<std::string> lines = RecordedCommandLines();
  if (!ExpectCommandLines(check, 1, "TdSetAppStatus(start, 0)")) return;
  // The library hands over an empty command line; what the new process sees of it is the
  // system's to decide: passed on empty, or replaced by the quoted program name.
  const std::string& line = lines.back();
  if (line == CommandLineLine("")) {
    check->Note("the manager was handed an empty command line");
  } else if (line == CommandLineLine("\"" + StandinPath() + "\"") ||
             line == CommandLineLine(StandinPath())) {
    check->Note("the system put the program's name in place of the empty command line");
  } else {
    check->Expect(false,
                  "the manager should have been handed an empty command line (or its "
                  "own name), got \"" +
                      line + "\"");
  }
}

void StartWhenRunning(Check* check) {
  if (!StartManager(check, 0)) return;
  const DWORD first = ManagerProcess();
  check->ExpectResult("TdSetAppStatus(start, -v) with the manager running", TD_OK,
                      TdSetAppStatus(TD_APP_START, TD_LAUNCH_V));
  ExpectCommandLines(check, 1, "a start with the manager running");
  check->ExpectNumber("the manager's process after the second start", first, ManagerProcess());
}

void StartFromMachinePath(Check* check) {
  if (!check->Expect(StoreManagerPath(Hive::kMachine), "storing the machine-wide path failed")) {
    return;
  }
  check->ExpectResult("TdSetAppStatus(start) with only a machine-wide path", TD_OK,
                      TdSetAppStatus(TD_APP_START, 0));
  ExpectRunning(check, "a start from the machine-wide path");
}

void StartPathProblems(Check* check) {
  const std::string missing = StandinPath() + ".missing.exe";
  const struct {
    const char* stored;
    Hive hive;
    std::string path;
    DWORD type;
    TDRESULT expected;
  } rows[] = {
      // Nothing stored: a program with an empty name cannot be started.
      {"nothing stored", Hive::kUser, "", REG_NONE, TDERR_LAUNCH_FAILED},
      // A per-user value of another type is a path that cannot be read; the machine-wide one,
      // stored beside it, is not looked at.
      {"a per-user REG_EXPAND_SZ", Hive::kUser, StandinPath(), REG_EXPAND_SZ, TDERR_PATH_READ},
      {"a path to no file", Hive::kUser, missing, REG_SZ, TDERR_LAUNCH_FAILED},
  };
  for (const auto& row : rows) {
    ClearSettings();
    const std::string call = std::string("TdSetAppStatus(start) with ") + row.stored;
    if (row.type == REG_EXPAND_SZ && !StoreManagerPath(Hive::kMachine)) {
      check->Expect(false, "storing the machine-wide path failed");
      return;
    }
    if (row.type != REG_NONE && !StoreText(row.hive, manager_names::kCoreSection,
                                           manager_names::kManagerPathValue, row.path, row.type)) {
      check->Expect(false, std::string("storing ") + row.stored + " failed");
      return;
    }
    if (!check->ExpectResult(call, row.expected, TdSetAppStatus(TD_APP_START, 0))) return;
    if (!ExpectStopped(check, call)) return;
  }
  ExpectCommandLines(check, 0, "starts that cannot start anything");
}

void StopAndRestart(Check* check) {
  check->ExpectResult("TdSetAppStatus(stop) with no manager", TD_OK,
                      TdSetAppStatus(TD_APP_STOP, 0));
  if (!StartManager(check, 0)) return;
  const DWORD first = ManagerProcess();
  if (!check->ExpectResult("TdSetAppStatus(restart, -v)", TD_OK,
                           TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_V))) {
    return;
  }
  if (!ExpectRunning(check, "TdSetAppStatus(restart)")) return;
  check->Expect(ManagerProcess() != first, "the restart left the first manager running");
  std::vector<std::string> lines = RecordedCommandLines();
  if (!ExpectCommandLines(check, 2, "a start and a restart")) return;
  check->Expect(lines.back() == CommandLineLine(SwitchesFor(TD_LAUNCH_V)),
                "the restarted manager should have been handed \"" +
                    CommandLineLine(SwitchesFor(TD_LAUNCH_V)) + "\", got \"" + lines.back() + "\"");
  check->ExpectResult("TdSetAppStatus(stop)", TD_OK, TdSetAppStatus(TD_APP_STOP, 0));
  ExpectStopped(check, "TdSetAppStatus(stop)");
  size_t quits = 0;
  for (const std::string& line : RecordedMessages()) {
    if (line == RequestLine(manager_names::kQuit)) ++quits;
  }
  check->ExpectNumber("quit requests the managers received", 2, static_cast<DWORD>(quits));
}

void StopRefused(Check* check) {
  TellStandin(standin_setting::kQuit, "refuse");
  if (!StartManager(check, 0)) return;
  check->ExpectResult("TdSetAppStatus(stop) to a manager that refuses", TDERR_STOP_FAILED,
                      TdSetAppStatus(TD_APP_STOP, 0));
  ExpectRunning(check, "a refused stop");
}

void LingeringManagerStop(Check* check) {
  TellStandin(standin_setting::kQuit, "linger");
  if (!StartManager(check, 0)) return;
  const DWORD began = GetTickCount();
  check->ExpectResult("TdSetAppStatus(stop) to a manager that agrees and stays", TDERR_STOP_FAILED,
                      TdSetAppStatus(TD_APP_STOP, 0));
  const DWORD took = GetTickCount() - began;
  check->Expect(took >= kExitWaitSeenMs, "the stop gave up after " + std::to_string(took) +
                                             " ms, before its wait of about " +
                                             std::to_string(manager_names::kExitWaitMs) +
                                             " ms had run");
  ExpectRunning(check, "a stop that gave up");
}

void LingeringManagerRestart(Check* check) {
  TellStandin(standin_setting::kQuit, "linger");
  if (!StartManager(check, 0)) return;
  check->ExpectResult("TdSetAppStatus(restart) of a manager that agrees and stays",
                      TDERR_STOP_FAILED, TdSetAppStatus(TD_APP_RESTART, 0));
  ExpectCommandLines(check, 1, "a restart that gave up");
  ExpectRunning(check, "a restart that gave up");
}

}  // namespace selftest
