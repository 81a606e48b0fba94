// The processes this test program has started, directly or through the library: found by the
// program they run, and ended.
#pragma once

#include <windows.h>

#include <vector>

namespace test_support {

// Ids of the running processes whose parent is this process and whose program file is exeName
// (compared without regard to case); every child when exeName is null. A failed process
// snapshot is a test failure and gives none.
std::vector<DWORD> ChildProcessIds(const char* exeName);

// Ends the process with this id and waits up to ms until it has gone. True when it has gone
// within ms or was gone already.
bool EndProcessById(DWORD pid, DWORD ms);

// The stand-in manager's program file.
constexpr char kStandinExe[] = "standin_manager.exe";

}  // namespace test_support
