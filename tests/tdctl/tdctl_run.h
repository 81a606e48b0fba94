// tdctl.exe run from a test as a script runs it: its command line, the lines it printed, its
// exit code and how long it took; and the fixture that gives each tdctl test a clean slate.
#pragma once

#include <windows.h>

#include <memory>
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

// The stand-ins of a table's rows. A row with options of its own, or whose manager is to take a
// menu command (which switches a transport) or a quit, gets a stand-in of its own; the others
// leave the manager as they found it and share one, started for the first of them and again
// after a row of its own or should it have gone (one manager window at a time). What a row's
// stand-in received is what it recorded after the row began.
class RowStandins {
 public:
  // The stand-in for a row with these options and these expected messages; false (a test
  // failure) when none runs.
  bool Start(const std::vector<std::string>& options, const Lines& expectedMessages);
  // The messages the row's stand-in received since Start.
  Lines Messages() const;

 private:
  std::unique_ptr<test_support::Standin> shared_;
  std::unique_ptr<test_support::Standin> own_;
  const test_support::Standin* current_ = nullptr;
  size_t before_ = 0;
};

// No manager window and no settings around each test, and no stand-in setting from a
// developer's own environment.
class Tdctl : public test_support::ManagerFixture {
 protected:
  void SetUp() override;

  test_support::ScopedEnvironment environment_;
};

}  // namespace tdctl_test
