// What the fuzz targets of the native build set and inspect of the stand-ins behind the Windows
// calls (include/windows.h): the ANSI code page, the movable memory blocks, the string table
// that LoadStringA reads, the counts of the formatting calls, and the registry.
//
// The stand-ins are stricter than the platform where the library's rules are stricter: a block
// is re-allocated to a new address and a new handle every time, fresh bytes that are not asked
// to be zero are 0xBE, and a locked block that is re-allocated or freed, a block or key handle
// that is not live, or a block unlocked more often than locked ends the run with a message, as
// a sanitizer would.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace shim {

// ---- The ANSI code page (1252 or 932), which is also the C run-time's multibyte code page.
void SetCodePage(unsigned codePage);
unsigned CodePage();

// ---- Movable global memory.
// Blocks larger than this are refused, as an allocation the system cannot satisfy.
constexpr SIZE_T kLargestBlock = SIZE_T{64} << 20;
int LiveBlocks();
// The size of the live locked block that holds p, or 0 when p lies in none.
SIZE_T LockedBlockHolding(const void* p);
// Refuses HeapAlloc while set.
void RefuseHeap(bool refuse);

// ---- String resources: what LoadStringA finds for each identifier in any module but null.
void SetStrings(const std::map<UINT, std::string>& strings);
HMODULE ResourceModule();

// ---- Formatting calls of the run-time library, counted since the last reset.
struct FormatCounts {
  int formatted = 0;  // _vsnprintf and _snprintf
  int measured = 0;   // _vscprintf and _scprintf
};
FormatCounts& FormatCalls();

// ---- The registry: keys by their path under a root, compared without regard to case.
struct StoredValue {
  DWORD type = REG_NONE;
  std::string data;
};
void ClearRegistry();
// Creates the key (and the keys above it) and stores the value.
void StoreValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                const std::string& data);
void CreateKey(HKEY root, const std::string& path);
bool FindValue(HKEY root, const std::string& path, const std::string& name, StoredValue* value);
bool KeyExists(HKEY root, const std::string& path);
// Keys opened or created and not yet closed.
int OpenKeys();
// While set (not ERROR_SUCCESS), opening a key, or querying a value, fails with that error.
void RefuseRegistry(LONG openError, LONG queryError);

// ---- Windows, time and the process: FindWindowA asks the finder a target sets (none: no
// window); Sleep advances a clock of its own, which GetTickCount reads, so that nothing waits;
// a thread runs to its end when it is begun; TerminateProcess and ExitProcess of the process
// itself call the ending a target sets (which must not return), or end the process.
using WindowFinder = HWND (*)(const char* windowClass);
void SetWindowFinder(WindowFinder finder);
using ProcessEnding = void (*)(UINT code);
void SetProcessEnding(ProcessEnding ending);
// Whether a wait for a thread sees it finish (else the wait times out).
void SetThreadsFinish(bool finish);
// The loaded TDAPI.dll that GetModuleHandleA finds, with the file name and the file version
// (high and low 32 bits) of its version resource; none when present is false.
void SetLibrary(bool present, const std::string& path, DWORD versionHigh, DWORD versionLow);
// The files GetFileAttributesA finds (names compared without regard to case); GetFullPathNameA
// puts a relative name under C:\work\.
void SetFiles(const std::vector<std::string>& names);

}  // namespace shim
