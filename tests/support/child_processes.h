// The processes this test program has started, directly or through the library: found by the
// program they run, and ended.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/win32_holders.h"

namespace test_support {

// How a child process starts: whether it inherits the inheritable handles, its standard handles
// (given only when out is not null; otherwise it has the parent's), and its directory (null:
// the parent's).
struct ChildStart {
  bool inheritHandles = false;
  DWORD creationFlags = 0;
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  HANDLE err = nullptr;
  const char* directory = nullptr;
};

// Starts program with commandLine (copied into a buffer the system may write to) and fills in
// *process. False when it did not start; GetLastError() then tells why.
bool StartChild(const std::string& program, const std::string& commandLine, const ChildStart& how,
                win32::UniqueProcessInformation* process);

// Ids of the running processes whose parent is this process and whose program file is exeName
// (compared without regard to case); every child when exeName is null. A failed process
// snapshot is a test failure and gives none.
std::vector<DWORD> ChildProcessIds(const char* exeName);

// Ids of every running process whose program file is exeName, whoever started it.
std::vector<DWORD> ProcessIdsOf(const char* exeName);

// Ends the process with this id and waits up to ms until it has gone. True when it has gone
// within ms or was gone already.
bool EndProcessById(DWORD pid, DWORD ms);

// The stand-in manager's program file.
constexpr char kStandinExe[] = "standin_manager.exe";

}  // namespace test_support
