// The fixture of the tests in which the library itself starts the stand-in manager: the
// manager's path as the registry holds it, the stand-in's behaviour through the environment
// that the library's child inherits, and the record that child writes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "registry_fixture.h"
#include "standin.h"

namespace test_support {

// A stored "TandrelPath": absent, or a value of the given type and bytes.
struct StoredPath {
  bool present;
  DWORD type;
  std::string bytes;  // exactly what is stored; a terminator only where the bytes hold one
};

StoredPath NoPath();
StoredPath TextPath(const std::string& text);    // REG_SZ with its terminator
StoredPath ExpandPath(const std::string& text);  // REG_EXPAND_SZ with its terminator

// Ends every stand-in that this process started itself or through the library, windowed or
// not yet, and waits until no manager window is left.
void EndLaunchedStandins();

class LaunchFixture : public ManagerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  void StoreUserPath(const StoredPath& path);
  void StoreMachinePath(const StoredPath& path);

  // Behaviour of the stand-ins that the library starts from now on ("WINDOW_DELAY", "1000").
  void SetStandinEnvironment(const std::string& name, const std::string& value);

  // The record of the stand-ins that the library started; empty when none ran.
  std::vector<std::string> LaunchRecord() const;
  // The command lines that they received, in the order they started.
  std::vector<std::string> LaunchedCommandLines() const;
  // Waits up to ms until count stand-ins have recorded their command line; the library does
  // not wait for a process whose window it does not see.
  bool WaitForLaunches(size_t count, DWORD ms);
  // How many stand-ins that this process started are still running.
  size_t RunningStandins() const;
  // Ends them and forgets their record, for the next row of a table.
  void EndLaunches();

  ScopedEnvironment environment_;
  std::string launchRecordPath_;
};

// Wall time of one call, in milliseconds.
template <typename Call>
long long ElapsedMs(Call call) {
  auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace test_support
