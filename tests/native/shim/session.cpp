// Windows, time, threads, the process, standard handles, files and version information, as
// tdctl meets them: what a target sets, and no waiting; no process is ever created.
#include <process.h>

#include <cstdlib>
#include <cstring>

#include "shim.h"

namespace shim {
namespace {

WindowFinder g_finder = nullptr;
DWORD g_clock = 0;
DWORD g_lastError = 0;

}  // namespace

void SetWindowFinder(WindowFinder finder) { g_finder = finder; }

}  // namespace shim

extern "C" {

HWND FindWindowA(const char* windowClass, const char*) {
  return shim::g_finder != nullptr ? shim::g_finder(windowClass) : nullptr;
}

void Sleep(DWORD milliseconds) { shim::g_clock += milliseconds; }

DWORD GetTickCount() { return shim::g_clock; }

void SetLastError(DWORD error) { shim::g_lastError = error; }

DWORD GetLastError() { return shim::g_lastError; }

}  // extern "C"

// ---- Threads, the process, standard handles, files and version information.

namespace shim {
namespace {

ProcessEnding g_ending = nullptr;
std::vector<std::string> g_files;
bool g_threadsFinish = true;

struct Library {
  bool present = false;
  std::string path;
  VS_FIXEDFILEINFO version = {};
};
Library g_library;
constexpr char kLibraryName[] = "TDAPI.dll";

HMODULE LibraryModule() { return reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x10000000)); }

// Handles that stand for the process, the standard handles, a finished thread and NUL.
HANDLE Fake(UINT_PTR value) { return reinterpret_cast<HANDLE>(value); }
const HANDLE kProcess = Fake(0x7001);
const HANDLE kThread = Fake(0x7002);
const HANDLE kNul = Fake(0x7003);
HANDLE g_std[3] = {Fake(0x7101), Fake(0x7102), Fake(0x7103)};
DWORD g_flags[3] = {HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT};

int StdIndex(DWORD which) {
  if (which == STD_INPUT_HANDLE) return 0;
  if (which == STD_OUTPUT_HANDLE) return 1;
  if (which == STD_ERROR_HANDLE) return 2;
  return -1;
}

bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

void SetProcessEnding(ProcessEnding ending) { g_ending = ending; }

void SetFiles(const std::vector<std::string>& names) { g_files = names; }

void SetThreadsFinish(bool finish) { g_threadsFinish = finish; }

void SetLibrary(bool present, const std::string& path, DWORD versionHigh, DWORD versionLow) {
  g_library = Library();
  g_library.present = present;
  g_library.path = path;
  g_library.version.dwSignature = 0xFEEF04BD;
  g_library.version.dwFileVersionMS = versionHigh;
  g_library.version.dwFileVersionLS = versionLow;
}

}  // namespace shim

extern "C" {

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* argument, unsigned,
                              unsigned* id) {
  start(argument);
  if (id != nullptr) *id = 1;
  return reinterpret_cast<std::uintptr_t>(shim::kThread);
}

// A wait that times out takes its time on the clock, so that a loop of bounded waits reaches its
// bound.
DWORD WaitForSingleObject(HANDLE, DWORD milliseconds) {
  if (shim::g_threadsFinish) return WAIT_OBJECT_0;
  if (milliseconds != INFINITE) shim::g_clock += milliseconds;
  return WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE) { return TRUE; }

HANDLE GetCurrentProcess() { return shim::kProcess; }

void ExitProcess(UINT code) {
  if (shim::g_ending != nullptr) shim::g_ending(code);
  std::_Exit(static_cast<int>(code));
}

BOOL TerminateProcess(HANDLE process, UINT code) {
  if (process == shim::kProcess) ExitProcess(code);
  return FALSE;
}

HANDLE GetStdHandle(DWORD which) {
  const int i = shim::StdIndex(which);
  return i >= 0 ? shim::g_std[i] : INVALID_HANDLE_VALUE;
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
  const int i = shim::StdIndex(which);
  if (i < 0) return FALSE;
  shim::g_std[i] = handle;
  return TRUE;
}

BOOL GetHandleInformation(HANDLE handle, DWORD* flags) {
  for (int i = 0; i < 3; ++i) {
    if (shim::g_std[i] == handle) {
      *flags = shim::g_flags[i];
      return TRUE;
    }
  }
  return FALSE;
}

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
  for (int i = 0; i < 3; ++i) {
    if (shim::g_std[i] == handle) shim::g_flags[i] = (shim::g_flags[i] & ~mask) | (flags & mask);
  }
  return TRUE;
}

HANDLE CreateFileA(const char* name, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE) {
  return shim::SameName(name, "NUL") ? shim::kNul : INVALID_HANDLE_VALUE;
}

DWORD GetFileAttributesA(const char* name) {
  for (const std::string& file : shim::g_files) {
    if (shim::SameName(name, file.c_str())) return FILE_ATTRIBUTE_NORMAL;
  }
  return INVALID_FILE_ATTRIBUTES;
}

// The stand-in's files have ANSI names: a wide name finds one when it is the same name, ASCII
// letters compared without regard to case as for the ANSI call.
DWORD GetFileAttributesW(const wchar_t* name) {
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
  for (const std::string& file : shim::g_files) {
    wchar_t wide[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH * 2) == 0) continue;
    const wchar_t* a = wide;
    const wchar_t* b = name;
    while (*a != L'\0' && lower(*a) == lower(*b)) ++a, ++b;
    if (lower(*a) == lower(*b)) return FILE_ATTRIBUTE_NORMAL;
  }
  return INVALID_FILE_ATTRIBUTES;
}

DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart) {
  const std::string full = std::string("C:\\work\\") + name;
  if (filePart != nullptr) *filePart = nullptr;
  if (full.size() + 1 > size) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(out, full.c_str(), full.size() + 1);
  return static_cast<DWORD>(full.size());
}

int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y || x == 0) return x - y;
  }
}

HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD attributes, HANDLE from) {
  std::string narrow;
  for (const wchar_t* c = name; *c != L'\0'; ++c) narrow += static_cast<char>(*c);
  return CreateFileA(narrow.c_str(), access, share, security, disposition, attributes, from);
}

// A window takes every message at once.
BOOL SendMessageTimeoutA(HWND window, UINT, WPARAM, LPARAM, UINT, UINT, DWORD_PTR* result) {
  if (window == nullptr) return FALSE;
  if (result != nullptr) *result = 0;
  return TRUE;
}

HWND GetConsoleWindow() { return nullptr; }

// No process is created: tdctl's copy for the call apart cannot be had, so tdctl makes the call
// itself, with its standard handles set aside.
BOOL DuplicateHandle(HANDLE, HANDLE, HANDLE, HANDLE* duplicate, DWORD, BOOL, DWORD) {
  if (duplicate != nullptr) *duplicate = nullptr;
  return FALSE;
}

BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, SIZE_T* size) {
  if (size != nullptr) *size = 0;
  return FALSE;
}

BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, void*, SIZE_T, void*,
                               SIZE_T*) {
  return FALSE;
}

void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST) {}

BOOL CreateProcessW(const wchar_t*, wchar_t*, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL,
                    DWORD, void*, const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION* information) {
  if (information != nullptr) *information = PROCESS_INFORMATION{};
  return FALSE;
}

BOOL GetExitCodeProcess(HANDLE, DWORD*) { return FALSE; }

HANDLE CreateJobObjectW(SECURITY_ATTRIBUTES*, const wchar_t*) { return nullptr; }
HANDLE CreateIoCompletionPort(HANDLE, HANDLE, ULONG_PTR, DWORD) { return nullptr; }
BOOL SetInformationJobObject(HANDLE, JOBOBJECTINFOCLASS, void*, DWORD) { return FALSE; }
BOOL AssignProcessToJobObject(HANDLE, HANDLE) { return FALSE; }
BOOL GetQueuedCompletionStatus(HANDLE, DWORD*, ULONG_PTR*, LPOVERLAPPED*, DWORD) { return FALSE; }
HANDLE OpenProcess(DWORD, BOOL, DWORD) { return nullptr; }
DWORD ResumeThread(HANDLE) { return static_cast<DWORD>(-1); }

// The process's own module (whose string resources LoadStringA reads), and the library when a
// target has put one in place: its name, and a version resource of the fixed file information
// alone.
HMODULE GetModuleHandleA(const char* name) {
  if (name == nullptr) return shim::ResourceModule();
  return shim::g_library.present && shim::SameName(name, shim::kLibraryName) ? shim::LibraryModule()
                                                                             : nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, char* name, DWORD size) {
  if (!shim::g_library.present || module != shim::LibraryModule() || size == 0) return 0;
  const std::string& path = shim::g_library.path;
  const size_t n = path.size() < size ? path.size() : size - 1;
  std::memcpy(name, path.c_str(), n);
  name[n] = '\0';
  // A name cut to the room given reports the room, as the platform does.
  return path.size() < size ? static_cast<DWORD>(n) : size;
}

// tdctl asks for its own name to start its copy for the call apart, which cannot be had here.
DWORD GetModuleFileNameW(HMODULE, wchar_t*, DWORD) { return 0; }

DWORD GetFileVersionInfoSizeA(const char* name, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  if (!shim::g_library.present || !shim::SameName(name, shim::g_library.path.c_str())) return 0;
  return sizeof(VS_FIXEDFILEINFO);
}

BOOL GetFileVersionInfoA(const char* name, DWORD, DWORD size, void* data) {
  if (GetFileVersionInfoSizeA(name, nullptr) == 0 || size < sizeof(VS_FIXEDFILEINFO)) return FALSE;
  std::memcpy(data, &shim::g_library.version, sizeof(VS_FIXEDFILEINFO));
  return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* path, void** value, UINT* size) {
  if (std::strcmp(path, "\\") != 0) return FALSE;
  *value = const_cast<void*>(block);
  *size = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

}  // extern "C"
