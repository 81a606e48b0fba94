#include "child_processes.h"
#include "known_names.h"
#include "launch_fixture.h"

#include <tlhelp32.h>

#include <cstring>

namespace test_support {
namespace {

// The stand-in's own names, written here independently of the library's constants.
using known::kCoreSection;
using known::kPathValue;
constexpr char kStandinEnvironmentPrefix[] = "TDSTANDIN_";
constexpr char kCommandLinePrefix[] = "cmdline [";
constexpr DWORD kEndTimeoutMs = 60000;
constexpr DWORD kPollMs = 10;

void Store(void (*set)(const char*, const char*, DWORD, const void*, DWORD),
           const StoredPath& path) {
  if (!path.present) return;
  // The registry counts a string's terminator in when a zero byte follows the data it is given;
  // a byte other than zero there keeps the bytes exactly as given.
  const std::string guarded = path.bytes + 'G';
  set(kCoreSection, kPathValue, path.type, guarded.data(), static_cast<DWORD>(path.bytes.size()));
}

// Processes started by this one that run the stand-in.
std::vector<DWORD> StandinChildren() { return ChildProcessIds(kStandinExe); }

}  // namespace

StoredPath NoPath() { return {false, REG_NONE, std::string()}; }

StoredPath TextPath(const std::string& text) {
  return {true, REG_SZ, std::string(text.c_str(), text.size() + 1)};
}

StoredPath ExpandPath(const std::string& text) {
  return {true, REG_EXPAND_SZ, std::string(text.c_str(), text.size() + 1)};
}

void EndLaunchedStandins() {
  for (DWORD id : StandinChildren()) {
    EXPECT_TRUE(EndProcessById(id, kEndTimeoutMs))
        << "process " << id << " still runs " << kEndTimeoutMs << " ms after it was ended";
  }
  EndStrayManagers();
}

void LaunchFixture::SetUp() {
  ManagerFixture::SetUp();
  launchRecordPath_ = TempFilePath("launched");
  SetStandinEnvironment("RECORD", launchRecordPath_);
  SetStandinEnvironment("QUIET", "1");
  // Options a developer's own environment might carry would change what a test sees.
  for (const char* name : {"CHECK_REPLY", "QUIT", "QUIT_DELAY", "WINDOW_DELAY", "SYNC_REPLY",
                           "REFRESH_REPLY", "MENU", "BROADCAST_BEFORE_WINDOW",
                           "BROADCAST_BEFORE_CLOSE", "EXIT_BEFORE_WINDOW", "CRASH_BEFORE_WINDOW"}) {
    environment_.Unset(std::string(kStandinEnvironmentPrefix) + name);
  }
}

void LaunchFixture::TearDown() {
  EndLaunchedStandins();
  DeleteFileA(launchRecordPath_.c_str());
  ManagerFixture::TearDown();
}

void LaunchFixture::StoreUserPath(const StoredPath& path) { Store(SetUserValue, path); }

void LaunchFixture::StoreMachinePath(const StoredPath& path) { Store(SetMachineValue, path); }

void LaunchFixture::SetStandinEnvironment(const std::string& name, const std::string& value) {
  environment_.Set(kStandinEnvironmentPrefix + name, value);
}

std::vector<std::string> LaunchFixture::LaunchRecord() const {
  return ReadLines(launchRecordPath_);
}

std::vector<std::string> LaunchFixture::LaunchedCommandLines() const {
  std::vector<std::string> commandLines;
  const size_t prefix = strlen(kCommandLinePrefix);
  for (const std::string& line : LaunchRecord()) {
    if (line.compare(0, prefix, kCommandLinePrefix) == 0 && line.back() == ']') {
      commandLines.push_back(line.substr(prefix, line.size() - prefix - 1));
    }
  }
  return commandLines;
}

bool LaunchFixture::WaitForLaunches(size_t count, DWORD ms) {
  DWORD start = GetTickCount();
  while (LaunchedCommandLines().size() < count) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(kPollMs);
  }
  return true;
}

size_t LaunchFixture::RunningStandins() const { return StandinChildren().size(); }

void LaunchFixture::EndLaunches() {
  EndLaunchedStandins();
  DeleteFileA(launchRecordPath_.c_str());
}

}  // namespace test_support
