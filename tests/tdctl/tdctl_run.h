// tdctl.exe run from a test as a script runs it: its command line, the lines it printed, its
// exit code and how long it took; and the fixture that gives each tdctl test a clean slate.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/win32_holders.h"
#include "registry_fixture.h"
#include "standin.h"

namespace tdctl_test {

using Lines = std::vector<std::string>;

struct Outcome {
  DWORD exitCode = 0xBDBDBDBD;
  Lines out;
  Lines err;
  DWORD elapsedMs = 0;  // from the process's creation to its end
};

// One run of bin/tdctl.exe, started at once and collected by Finish(), so that a test can
// change the manager's state while tdctl waits, or run several side by side. stdout and stderr go
// to files of their own.
class TdctlRun {
 public:
  explicit TdctlRun(const std::string& arguments);
  ~TdctlRun();
  TdctlRun(const TdctlRun&) = delete;
  TdctlRun& operator=(const TdctlRun&) = delete;

  // Waits (bounded by a limit far beyond the library's longest wait) for tdctl to end; a run
  // that does not end is a test failure and is ended.
  Outcome Finish();

 private:
  std::string arguments_;
  std::string outPath_;
  std::string errPath_;
  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  HANDLE err_ = INVALID_HANDLE_VALUE;
  win32::UniqueProcessInformation process_;
  bool finished_ = false;
};

// Runs tdctl with the arguments (joined as given) and collects what it printed.
Outcome RunTdctl(const std::string& arguments);

// The command line of tdctl.exe with these arguments.
std::string TdctlCommandLine(const std::string& arguments);

// The number of processes named tdctl.exe that exist now.
int TdctlProcessCount();

// No manager window and no settings around each test, and no stand-in setting from a
// developer's own environment.
class Tdctl : public test_support::ManagerFixture {
 protected:
  void SetUp() override;

  test_support::ScopedEnvironment environment_;
};

}  // namespace tdctl_test
