// The examples of the SDK as a user runs them, against the stand-in manager: the C program
// that checks, stops, starts and restarts, the program that loads the DLL by ordinal, and the
// installer batch file under cmd.exe driving tdctl. Each row gives the manager's state, the
// stored path, the command and what the example must say and leave behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "launch_fixture.h"
#include "module_path.h"
#include "registry_fixture.h"
#include "standin.h"

namespace {

using test_support::ExpandPath;
using test_support::NoPath;
using test_support::Standin;
using test_support::StoredPath;
using test_support::TextPath;

using Lines = std::vector<std::string>;

// Longer than a start wait of the library, so that only a hung example ends a run.
constexpr DWORD kRunTimeoutMs = 180000;
using known::kUsbSection;
using known::kUsbValue;

HWND ManagerWindow() { return FindWindowA(known::kManagerClass, nullptr); }

struct Outcome {
  DWORD exitCode = 0xBDBDBDBD;
  Lines out;
};

// Runs a program with its standard output and error going to one file (not a pipe: a manager
// that the program starts inherits them) and collects the lines.
Outcome RunProgram(const std::string& program, const std::string& arguments) {
  Outcome outcome;
  std::string outPath = test_support::TempFilePath("example-out");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);

  std::string commandLine = "\"" + program + "\" " + arguments;
  const std::string directory = test_support::ProgramDirectory();
  test_support::ChildStart how;
  how.inheritHandles = true;
  how.in = in;
  how.out = out;
  how.err = out;
  how.directory = directory.c_str();
  win32::UniqueProcessInformation process;
  if (test_support::StartChild(program, commandLine, how, &process)) {
    if (WaitForSingleObject(process.Process(), kRunTimeoutMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << commandLine << " did not end";
      TerminateProcess(process.Process(), 1);
      WaitForSingleObject(process.Process(), INFINITE);
    }
    GetExitCodeProcess(process.Process(), &outcome.exitCode);
  } else {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
  }
  CloseHandle(in);
  CloseHandle(out);
  outcome.out = test_support::ReadLines(outPath);
  DeleteFileA(outPath.c_str());
  return outcome;
}

std::string CommandInterpreter() {
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  EXPECT_GT(length, 0u);
  return std::string(directory, length) + "\\cmd.exe";
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The USB state as stored per user; "absent" when there is none.
std::string StoredUsb() {
  DWORD type = 0;
  std::string data;
  if (!test_support::GetUserValue(kUsbSection, kUsbValue, &type, &data)) return "absent";
  if (type != REG_DWORD || data.size() != 4) return "other type";
  return std::to_string(static_cast<unsigned char>(data[0]));
}

// The manager before the example runs: none, or a stand-in started with these options.
struct Manager {
  bool running;
  std::vector<std::string> options;
};
const Manager kNone = {false, {}};
const Manager kHealthy = {true, {}};

// The stand-in of before, running with its window; null for kNone.
std::unique_ptr<Standin> Before(const Manager& manager) {
  if (!manager.running) return nullptr;
  std::unique_ptr<Standin> standin(new Standin(manager.options));
  EXPECT_TRUE(standin->Running());
  return standin;
}

class Examples : public test_support::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    environment_.Unset("TDCTL_OPTIONS");
  }

  // A row's start: no manager of an earlier row, the stand-in's path stored per user (or
  // nothing), USB's State stored as the REG_SZ text usbText (or nothing), and the manager of
  // before.
  std::unique_ptr<Standin> Prepare(const Manager& before, bool storePath,
                                   const char* usbText = nullptr) {
    EndLaunches();
    test_support::DeleteManagerSettings();
    if (storePath) StoreUserPath(TextPath(test_support::StandinPath()));
    if (usbText != nullptr) {
      test_support::SetUserValue(kUsbSection, kUsbValue, REG_SZ, usbText,
                                 static_cast<DWORD>(strlen(usbText) + 1));
    }
    return Before(before);
  }

  // After an installer ran: whether it started a manager of its own (then the one of before
  // has gone), and whether a manager runs now.
  void ExpectManagers(bool launched, bool runningAfter, const Standin* before) {
    if (launched) {
      EXPECT_TRUE(WaitForLaunches(1, 10000));
    }
    EXPECT_EQ(LaunchedCommandLines().size(), launched ? 1u : 0u);
    EXPECT_EQ(ManagerWindow() != nullptr, runningAfter);
    if (before != nullptr) {
      EXPECT_EQ(before->Running(), !launched)
          << (launched ? "the manager of before still runs beside the new one"
                       : "the installer stopped a manager it did not start again");
    }
  }
};

// --- manager_control.c ---------------------------------------------------------------------

struct ControlRow {
  const char* arguments;
  Manager before;
  bool storePath;        // the stand-in's path as the per-user "TandrelPath"
  StoredPath otherPath;  // stored instead when storePath is false
  DWORD exitCode;
  const char* says;      // its one line of output
  const char* launched;  // command line of a manager the call started; null: none started
  bool runningAfter;
};

const char kStopFailed[] =
    "the manager refused to quit or did not close in time; ask the user to close it and try "
    "again";

TEST_F(Examples, ManagerControl) {
  const std::string standin = test_support::StandinPath();
  const ControlRow kRows[] = {
      {"check", kNone, false, NoPath(), 1, "the manager is not running", nullptr, false},
      {"check", kHealthy, false, NoPath(), 0, "the manager runs and serves this interface", nullptr,
       true},
      {"check",
       {true, {"--check-reply=0"}},
       false,
       NoPath(),
       1,
       "a manager runs but does not serve this interface (another version?)",
       nullptr,
       true},
      {"stop", kNone, false, NoPath(), 0, "the manager is stopped", nullptr, false},
      {"stop", kHealthy, false, NoPath(), 0, "the manager is stopped", nullptr, false},
      {"stop", {true, {"--quit=refuse"}}, false, NoPath(), 1, kStopFailed, nullptr, true},
      {"start -v -l1", kNone, true, NoPath(), 0, "the manager is running", " -v -l1", true},
      {"start -d -r -c -ic", kNone, true, NoPath(), 0, "the manager is running", " -d -c -ic",
       true},
      {"start -v", kHealthy, true, NoPath(), 0, "the manager is running", nullptr, true},
      {"start", kNone, false, NoPath(), 1,
       "the manager could not be started: no program at the stored path, or its window did "
       "not appear within two minutes",
       nullptr, false},
      {"start", kNone, false, ExpandPath(standin), 1,
       "the manager's program path in the registry cannot be read (stored with the wrong type, "
       "or too long); reinstall the manager",
       nullptr, false},
      {"restart -d", kHealthy, true, NoPath(), 0, "the manager is restarted", " -d", true},
      {"restart -l2", kNone, true, NoPath(), 0, "the manager is restarted", " -l2", true},
      {"restart -v", {true, {"--quit=linger"}}, true, NoPath(), 1, kStopFailed, nullptr, true},
  };
  const std::string program = test_support::BinPath("example_manager_control.exe");
  for (const ControlRow& row : kRows) {
    SCOPED_TRACE(std::string("manager_control ") + row.arguments);
    EndLaunches();
    test_support::DeleteManagerSettings();
    if (row.storePath) {
      StoreUserPath(TextPath(standin));
    } else {
      StoreUserPath(row.otherPath);
    }
    std::unique_ptr<Standin> running = Before(row.before);

    Outcome outcome = RunProgram(program, row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode) << Joined(outcome.out);
    EXPECT_EQ(outcome.out, Lines{row.says});
    if (row.launched != nullptr) {
      EXPECT_EQ(LaunchedCommandLines(), Lines{row.launched});
    } else {
      EXPECT_EQ(LaunchedCommandLines(), Lines{});
    }
    EXPECT_EQ(ManagerWindow() != nullptr, row.runningAfter);
  }
}

TEST_F(Examples, ManagerControlRefusesUnknownCommandLines) {
  const std::string program = test_support::BinPath("example_manager_control.exe");
  for (const char* arguments : {"", "launch", "start -x", "check now", "stop -v"}) {
    SCOPED_TRACE(std::string("manager_control ") + arguments);
    Outcome outcome = RunProgram(program, arguments);
    EXPECT_EQ(outcome.exitCode, 2u) << Joined(outcome.out);
    EXPECT_EQ(LaunchedCommandLines(), Lines{});
    EXPECT_EQ(ManagerWindow(), nullptr);
  }
}

// --- quick_start/quick_start.c ------------------------------------------------------------

TEST_F(Examples, QuickStart) {
  struct Row {
    const char* name;
    Manager before;
    bool storePath;
    DWORD exitCode;
    Lines says;
    bool launched;
  };
  const char kUsbDone[] = "usb on: done (0x00000000)";
  const char kRestarted[] = "restart: done (0x00000000)";
  const Row kRows[] = {
      {"not running", kNone, true, 0, {"manager: not running", kUsbDone, kRestarted}, true},
      {"running", kHealthy, true, 0, {"manager: running", kUsbDone, kRestarted}, true},
      {"another manager",
       {true, {"--check-reply=0"}},
       true,
       0,
       {"manager: runs, does not serve this interface", kUsbDone, kRestarted},
       true},
      {"none installed",
       kNone,
       false,
       1,
       {"manager: not running", kUsbDone, "restart: failed (0x10000008)"},
       false},
  };
  const std::string program = test_support::BinPath("example_quick_start.exe");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Standin> running = Prepare(row.before, row.storePath);

    Outcome outcome = RunProgram(program, "");
    EXPECT_EQ(outcome.exitCode, row.exitCode) << Joined(outcome.out);
    EXPECT_EQ(outcome.out, row.says);
    EXPECT_EQ(StoredUsb(), "1");
    EXPECT_EQ(LaunchedCommandLines().size(), row.launched ? 1u : 0u);
    EXPECT_EQ(ManagerWindow() != nullptr, row.launched);
  }
}

// --- by_ordinal.c --------------------------------------------------------------------------

TEST_F(Examples, ByOrdinal) {
  struct Row {
    Manager before;
    const char* usbStored;  // "1": State = 1 stored; null: nothing stored
    Lines says;
  };
  const Row kRows[] = {
      {kNone, nullptr, {"interface version 1.2", "usb: off", "manager: not running"}},
      {kHealthy, "1", {"interface version 1.2", "usb: on", "manager: serves this interface"}},
      {{true, {"--check-reply=7"}},
       nullptr,
       {"interface version 1.2", "usb: off", "manager: runs, does not serve this interface"}},
  };
  const std::string program = test_support::BinPath("example_by_ordinal.exe");
  for (const Row& row : kRows) {
    SCOPED_TRACE(Joined(row.says));
    test_support::DeleteManagerSettings();
    if (row.usbStored != nullptr) {
      DWORD on = 1;
      test_support::SetUserValue(kUsbSection, kUsbValue, REG_DWORD, &on, sizeof on);
    }
    std::unique_ptr<Standin> running = Before(row.before);
    Outcome outcome = RunProgram(program, "");
    EXPECT_EQ(outcome.exitCode, 0u) << Joined(outcome.out);
    EXPECT_EQ(outcome.out, row.says);
  }
}

// --- install.bat ---------------------------------------------------------------------------

// One run of the installer batch file: the manager before it, what is stored, the
// environment, and what the script must say and leave behind.
struct InstallerRow {
  const char* name;
  Manager before;
  bool storePath;
  const char* usbText;      // USB's State stored as this REG_SZ text; null: nothing stored
  const char* options;      // TDCTL_OPTIONS; null: unset, the script's own time limits
  const char* launchDelay;  // TDSTANDIN_WINDOW_DELAY of a manager that the script starts
  DWORD exitCode;           // the script's, one per outcome
  const char* lastLine;     // a line ending in ": " is a prefix of the last line
  bool waitsForClose;       // it said that it waits for the manager to close
  const char* usbAfter;
  bool launched;  // the script started a manager of its own
  bool runningAfter;
};

class InstallerBatchFile : public Examples {
 protected:
  void Run(const std::vector<InstallerRow>& rows) {
    const char kWaiting[] = "The sync manager is still closing; waiting for it...";
    // The script finds tdctl through TDCTL, as an installer that keeps it elsewhere does.
    environment_.Set("TDCTL", test_support::BinPath("tdctl.exe"));
    const std::string script = test_support::BinPath("install.bat");
    for (const InstallerRow& row : rows) {
      SCOPED_TRACE(row.name);
      environment_.Unset("TDCTL_OPTIONS");
      environment_.Unset("TDSTANDIN_WINDOW_DELAY");
      std::unique_ptr<Standin> running = Prepare(row.before, row.storePath, row.usbText);
      if (row.options != nullptr) environment_.Set("TDCTL_OPTIONS", row.options);
      // Only the managers that the script starts take it: the one of before already runs.
      if (row.launchDelay != nullptr) SetStandinEnvironment("WINDOW_DELAY", row.launchDelay);

      Outcome outcome = RunProgram(CommandInterpreter(), "/c \"" + script + "\"");
      EXPECT_EQ(outcome.exitCode, row.exitCode) << Joined(outcome.out);
      ASSERT_FALSE(outcome.out.empty());
      const std::string expected = row.lastLine;
      if (expected.size() >= 2 && expected.compare(expected.size() - 2, 2, ": ") == 0) {
        EXPECT_EQ(outcome.out.back().compare(0, expected.size(), expected), 0)
            << Joined(outcome.out);
      } else {
        EXPECT_EQ(outcome.out.back(), expected) << Joined(outcome.out);
      }
      bool saidWaiting = false;
      for (const std::string& line : outcome.out) saidWaiting = saidWaiting || line == kWaiting;
      EXPECT_EQ(saidWaiting, row.waitsForClose) << Joined(outcome.out);
      EXPECT_EQ(StoredUsb(), row.usbAfter);
      ExpectManagers(row.launched, row.runningAfter, running.get());
      if (row.launchDelay != nullptr) {
        // A manager started by the script's tdctl is no child of this test: it is found, and
        // ended with the next row, by its window, so wait for the window it is slow to make.
        for (int look = 0; look < 600 && ManagerWindow() == nullptr; ++look) Sleep(100);
        EXPECT_NE(ManagerWindow(), nullptr);
      }
    }
  }
};

// Rows stay one per line, as wide as they need.
// clang-format off
TEST_F(InstallerBatchFile, AnswersAtOnce) {
  Run({
      {"a manager that agrees", kHealthy, true, nullptr, nullptr, nullptr, 0, "Done.", false, "1", true, true},
      {"installed, not running: left stopped", kNone, true, nullptr, nullptr, nullptr, 0, "Done.", false, "1", false, false},
      {"none installed", kNone, false, nullptr, nullptr, nullptr, 1,
       "No sync manager is installed: no program path is stored for this user or this machine.", false, "absent", false, false},
      {"a manager that refuses to quit: no wait", {true, {"--quit=refuse"}}, true, nullptr, nullptr, nullptr, 3,
       "The sync manager refused to quit. Close it and run the installer again.", false, "absent", false, true},
      {"running, no path stored: left running", kHealthy, false, nullptr, nullptr, nullptr, 6,
       "The sync manager runs, but it could not be started again: ", false, "absent", false, true},
      {"USB stored as text: started again all the same", kHealthy, true, "0", nullptr, nullptr, 4,
       "The USB setting cannot be written. Check the user's rights in the registry.", false, "other type", true, true},
  });
}

// Each bound waits out its time: the script's own 20 s, and the one of TDCTL_OPTIONS instead.
TEST_F(InstallerBatchFile, AHungManager) {
  Run({
      {"a hung manager, the script's limit", {true, {"--hang"}}, true, nullptr, nullptr, nullptr, 2,
       "The sync manager does not answer within 20 s. Close it, or end it in Task Manager, and run the installer again.", false, "absent", false, true},
      {"a hung manager, the limit of TDCTL_OPTIONS", {true, {"--hang"}}, true, nullptr, "--timeout=2", nullptr, 2,
       "The sync manager does not answer within 2 s. Close it, or end it in Task Manager, and run the installer again.", false, "absent", false, true},
  });
}

// Managers that take their time: after the library's exit wait of about 6 s the script waits on
// (the close wait is TDCTL_OPTIONS's 10 s where that row gives it), and a start may outlast the
// limit.
TEST_F(InstallerBatchFile, SlowManagers) {
  Run({
      {"a slow manager, gone after the library's wait", {true, {"--quit-delay=15000"}}, true, nullptr, nullptr, nullptr, 0, "Done.", true, "1", true, true},
      {"a manager that agrees but keeps its window", {true, {"--quit=linger"}}, true, nullptr, "--timeout=10", nullptr, 3,
       "The sync manager did not close in time. Close it and run the installer again.", true, "absent", false, true},
      {"a start that outlasts the time limit", kHealthy, true, nullptr, "--timeout=5", "12000", 5,
       "The sync manager did not come up within the time limit; it may still appear.", false, "1", true, false},
  });
}
// clang-format on

// --- nsis/install.nsi ----------------------------------------------------------------------

// The folders that NSIS installers unpack into (ns*.tmp in the temporary folder) and left
// behind because a file there could not be deleted.
std::vector<std::string> LeftPluginFolders() {
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, temp);
  EXPECT_GT(length, 0u);
  std::vector<std::string> folders;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp, length) + "ns*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      folders.push_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return folders;
}

// The installer that examples/nsis/install.nsi makes, run silently (/S) as a setup runs it:
// its exit code for each outcome, what it leaves of USB and the manager, and no $PLUGINSDIR
// left behind (its last call frees TDAPI.dll).
TEST_F(Examples, NsisInstaller) {
  struct Row {
    const char* name;
    Manager before;
    bool storePath;
    const char* usbText;  // USB's State stored as this REG_SZ text; null: nothing stored
    DWORD exitCode;
    const char* usbAfter;
    bool launched;
    bool runningAfter;
  };
  // clang-format off
  const Row kRows[] = {
      {"a manager that agrees", kHealthy, true, nullptr, 0, "1", true, true},
      {"installed, not running: left stopped", kNone, true, nullptr, 0, "1", false, false},
      {"none installed", kNone, false, nullptr, 10, "absent", false, false},
      {"a manager that refuses to quit", {true, {"--quit=refuse"}}, true, nullptr, 11, "absent", false, true},
      {"USB stored as text: started again all the same", kHealthy, true, "0", 12, "other type", true, true},
  };
  // clang-format on
  const std::string installer = test_support::BinPath("tdapi-example-setup.exe");
  const std::vector<std::string> leftBefore = LeftPluginFolders();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Standin> running = Prepare(row.before, row.storePath, row.usbText);

    Outcome outcome = RunProgram(installer, "/S");
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(StoredUsb(), row.usbAfter);
    ExpectManagers(row.launched, row.runningAfter, running.get());
    EXPECT_EQ(LeftPluginFolders(), leftBefore);
  }
}

}  // namespace
