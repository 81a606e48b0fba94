// The examples of the SDK as a user runs them, against the stand-in manager: the C program
// that checks, stops, starts and restarts, the program that loads the DLL by ordinal, and the
// installer batch file under cmd.exe driving tdctl. Each row gives the manager's state, the
// stored path, the command and what the example must say and leave behind.
#include <windows.h>

#include <gtest/gtest.h>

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

class Examples : public test_support::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    environment_.Unset("TDCTL_OPTIONS");
  }
};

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

TEST_F(Examples, InstallerBatchFile) {
  struct Row {
    const char* name;
    Manager before;
    bool storePath;
    DWORD exitCode;  // the script's: tdctl's exit code of the step that failed
    const char* lastLine;
    const char* usbAfter;
    bool launched;  // the script started a manager of its own
  };
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const Row kRows[] = {
      {"a manager that agrees", kHealthy, true, 0, "Done.", "1", true},
      {"no manager running", kNone, true, 0, "Done.", "1", true},
      {"a manager that refuses to quit", {true, {"--quit=refuse"}}, true, 6,
       "The sync manager refused to quit. Close it and run the installer again.", "absent",
       false},
      {"no path stored", kHealthy, false, 8, "The sync manager could not be started. Start it by hand.",
       "1", false},
  };
  // clang-format on
  // The script finds tdctl through TDCTL, as an installer that ships it beside the script does.
  environment_.Set("TDCTL", test_support::BinPath("tdctl.exe"));
  const std::string script = test_support::BinPath("install.bat");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EndLaunches();
    test_support::DeleteManagerSettings();
    if (row.storePath) StoreUserPath(TextPath(test_support::StandinPath()));
    std::unique_ptr<Standin> running = Before(row.before);

    Outcome outcome = RunProgram(CommandInterpreter(), "/c \"" + script + "\"");
    EXPECT_EQ(outcome.exitCode, row.exitCode) << Joined(outcome.out);
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), row.lastLine) << Joined(outcome.out);
    EXPECT_EQ(StoredUsb(), row.usbAfter);
    EXPECT_EQ(LaunchedCommandLines().size(), row.launched ? 1u : 0u);
    if (row.launched) {
      // The manager the script started runs; the one that ran before has gone.
      EXPECT_NE(ManagerWindow(), nullptr);
      EXPECT_TRUE(running == nullptr || !running->Running());
    }
  }
}

}  // namespace
