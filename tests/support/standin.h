// The stand-in manager as a test drives it: started for one test with the options that test
// needs, recording what it receives into a file of its own, and ended by the test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/win32_holders.h"

namespace test_support {

// Windows path of bin/standin_manager.exe.
std::string StandinPath();

// One run of the stand-in. The record file is fresh for each run and deleted afterwards; the
// stand-in runs with --quiet so that a test's output holds only the test's own lines.
class Standin {
 public:
  // Starts the stand-in with options ("--quit=refuse", ...) plus --record and --quiet and, if
  // waitForWindow, waits up to 60 s until its window exists and it has reported ready. A failed
  // start is a test failure; Running() is false then.
  explicit Standin(const std::vector<std::string>& options = {}, bool waitForWindow = true);
  // Ends the stand-in if it still runs, closes its handles and deletes the record.
  ~Standin();
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  bool Running() const;
  // Ends the process now, as a crash would, and waits (bounded) until it has gone.
  void End();
  // True once the process has ended, within ms.
  bool WaitForExit(DWORD ms);
  // True once the stand-in's own window exists and "ready" is in the record, within ms; false
  // at once if the process ends first.
  bool WaitForWindow(DWORD ms);
  // The stand-in's window of the manager's class; null when it has none (yet or any more).
  HWND Window() const;
  DWORD ProcessId() const;

  // All lines of the record so far.
  std::vector<std::string> Record() const;
  // Only its "msg ..." lines.
  std::vector<std::string> Messages() const;
  const std::string& RecordPath() const { return recordPath_; }

 private:
  std::string recordPath_;
  win32::UniqueProcessInformation process_;
};

// The record line the stand-in writes for a message it receives.
std::string MessageLine(UINT message, WPARAM wParam, LPARAM lParam);

// The record line of a request (one of known's request codes) with its lParam.
std::string RequestLine(WPARAM request, LPARAM lParam = 0);

// The record line of a transport menu command (one of known's kMenu codes).
std::string MenuLine(WPARAM command);

// The lines of a text file without their line ends; empty when the file does not exist.
std::vector<std::string> ReadLines(const std::string& path);

// The lines of a text without their line ends (LF or CR LF).
std::vector<std::string> SplitLines(const std::string& text);

// A path in the temp directory where no file exists yet, unique to this call.
std::string TempFilePath(const char* stem);

// Ends every other process that owns a window of the manager's class (stand-ins that the
// library started included) and waits, bounded, until none is left. A window of this process
// is destroyed if this thread owns it. A window that stays is a test failure.
void EndStrayManagers();

// Environment variables of the test process, which processes started by the library inherit,
// set for one test and restored when the object goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  struct Saved {
    std::string name;
    bool existed;
    std::string value;
  };
  void Remember(const std::string& name);
  std::vector<Saved> saved_;
};

}  // namespace test_support
