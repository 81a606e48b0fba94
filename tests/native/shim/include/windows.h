// The part of <windows.h> that the library's platform-free code and tdctl's parsing and output
// use, for the native sanitizer build: the Windows types at their Windows sizes (DWORD and LONG
// of 32 bits on a 64-bit host too), the constants, and the calls, which tests/native/shim
// stands in for. Nothing here is Windows itself; the conformance test holds the stand-ins to
// the real calls.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- Types.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using CHAR = char;
using WCHAR = wchar_t;
using SIZE_T = std::size_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using REGSAM = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

// Tags that are declared and not defined here, so each handle name below is its own pointer type:
// passing an HKEY where an HWND is wanted does not compile. HANDLE is a plain void*, so any of
// them converts to it unnoticed.
struct HGLOBAL__;
struct HKEY__;
struct HINSTANCE__;
struct HWND__;
using HANDLE = void*;
using HGLOBAL = HGLOBAL__*;
using HKEY = HKEY__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HWND = HWND__*;

// One calling convention on the build machine.
#define WINAPI
#define CALLBACK
#define __stdcall
#define TRUE          1
#define FALSE         0
#define MAX_PATH      260
#define INFINITE      0xFFFFFFFFu

// ---- Movable global memory.
#define GMEM_FIXED    0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u

extern "C" {
// Gives a handle, not an address: the bytes of a movable block are reached through GlobalLock, and
// each lock needs its GlobalUnlock before GlobalFree.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// A null result leaves the old block alive and still owned by the caller, so keep the old handle
// until the result is checked.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Null means success here; a failure hands the same handle back.
HGLOBAL GlobalFree(HGLOBAL block);

HANDLE GetProcessHeap();
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
}

// ---- Characters of the ANSI code page.
#define CP_ACP               0u
#define MB_ERR_INVALID_CHARS 0x08u
#define MAX_DEFAULTCHAR      2
#define MAX_LEADBYTES        12

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
};

extern "C" {
UINT GetACP();
BOOL GetCPInfo(UINT codePage, CPINFO* info);
BOOL IsDBCSLeadByte(BYTE b);
char* CharNextA(const char* p);
int lstrlenA(const char* s);
// A negative bytes takes the text with its terminator, and chars of 0 only counts. "A\x80" in 1252
// with bytes of -1 makes 3 characters: 0x41, 0x20AC and 0. With chars of 2 the result is 0, though
// two characters have already been written.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* wide,
                        int chars);
// Takes no size, so the caller's buffer must hold the whole text, up to 1025 bytes. A text of 2000
// bytes is cut and gives 1024.
int wsprintfA(char* out, const char* format, ...);
// With size 4, "abc" is terminated and gives 3, "abcd" fills the buffer without a terminator and
// gives 4, and "abcde" leaves four bytes without a terminator and gives -1. Check the result
// before reading the buffer as a string.
int _snprintf(char* out, size_t size, const char* format, ...);
int _vsnprintf(char* out, size_t size, const char* format, va_list arguments);
int _scprintf(const char* format, ...);
// The length leaves out the terminator, so a buffer needs one byte more. It works on a copy of
// arguments, so the caller can pass the same list on to _vsnprintf. _scprintf comes through here
// too and raises the same count of measurings.
int _vscprintf(const char* format, va_list arguments);
}

// ---- String resources.
extern "C" {
// The result leaves out the terminator. A result of size - 1 can be a string that just fits or one
// that was cut, so a caller has to try again with more room to know.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);
HMODULE GetModuleHandleA(const char* name);
}

// ---- The registry.
#define HKEY_CURRENT_USER       (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE      (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000002u)))

#define KEY_QUERY_VALUE         0x0001u
#define KEY_SET_VALUE           0x0002u
#define KEY_CREATE_SUB_KEY      0x0004u
#define KEY_ENUMERATE_SUB_KEYS  0x0008u
#define KEY_NOTIFY              0x0010u
#define KEY_CREATE_LINK         0x0020u
#define KEY_WOW64_64KEY         0x0100u
#define KEY_WOW64_32KEY         0x0200u
#define KEY_READ                0x20019u
// Shares the bit 0x20000 with KEY_READ, so (access & KEY_WRITE) != 0 is true for a key opened only
// to read; test KEY_SET_VALUE or KEY_CREATE_SUB_KEY instead. The two WOW64 bits lie outside
// KEY_ALL_ACCESS and have to be added to it.
#define KEY_WRITE               0x20006u
#define KEY_ALL_ACCESS          0xF003Fu

#define REG_NONE                0u
#define REG_SZ                  1u
#define REG_EXPAND_SZ           2u
#define REG_BINARY              3u
#define REG_DWORD               4u
#define REG_DWORD_BIG_ENDIAN    5u
#define REG_LINK                6u
#define REG_MULTI_SZ            7u
#define REG_QWORD               11u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY     1u
#define REG_OPENED_EXISTING_KEY 2u

// The registry calls return these codes themselves, so a caller compares the result and does not
// ask GetLastError.
#define ERROR_SUCCESS           0L
#define ERROR_FILE_NOT_FOUND    2L
#define ERROR_ACCESS_DENIED     5L
#define ERROR_INVALID_HANDLE    6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY       14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA         234L
#define ERROR_KEY_DELETED       1018L

struct SECURITY_ATTRIBUTES;

extern "C" {
LONG RegOpenKeyExA(HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key);
LONG RegCreateKeyExA(HKEY root, const char* path, DWORD reserved, char* keyClass, DWORD options,
                     REGSAM access, SECURITY_ATTRIBUTES* security, HKEY* key, DWORD* disposition);
// *size is the room in bytes on entry and the value's bytes on return. Stored strings need not end
// in a terminator, so a reader must bound the text by *size.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
// Here too *size counts bytes, not characters.
LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteKeyA(HKEY root, const char* path);
LONG RegCloseKey(HKEY key);
}

// ---- Windows, time, threads and the process, for tdctl.
#define WAIT_OBJECT_0            0x00000000u
#define WAIT_TIMEOUT             0x00000102u
#define STD_INPUT_HANDLE         (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE        (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE         (static_cast<DWORD>(-12))
// All bits set at pointer width, hence the cast through the signed LONG_PTR. CreateFileA and
// CreateFileW fail with this value, while OpenProcess and CreateJobObjectW fail with null, so one
// test does not serve both.
#define INVALID_HANDLE_VALUE     (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define HANDLE_FLAG_INHERIT      0x00000001u
#define GENERIC_READ             0x80000000u
#define GENERIC_WRITE            0x40000000u
#define FILE_SHARE_READ          0x00000001u
#define FILE_SHARE_WRITE         0x00000002u
#define OPEN_EXISTING            3u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL    0x00000080u
// Has the FILE_ATTRIBUTE_DIRECTORY bit set as well, so compare with this value first; otherwise a
// name that does not exist passes for a directory.
#define INVALID_FILE_ATTRIBUTES  0xFFFFFFFFu

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  void* lpSecurityDescriptor;
  BOOL bInheritHandle;
};

struct VS_FIXEDFILEINFO {
  DWORD dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS, dwProductVersionMS,
      dwProductVersionLS, dwFileFlagsMask, dwFileFlags, dwFileOS, dwFileType, dwFileSubtype,
      dwFileDateMS, dwFileDateLS;
};

extern "C" {
HWND FindWindowA(const char* windowClass, const char* title);
void Sleep(DWORD milliseconds);
// Wraps at 32 bits, so take differences in DWORD: from 0xFFFFFFF0 to 0x10 is 0x20, or 32
// milliseconds. Comparing two readings directly goes wrong across the wrap.
DWORD GetTickCount();

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
HANDLE GetCurrentProcess();
// The last error, which the seam doubles leave behind a call they refuse, as the system's calls
// do when they fail.
void SetLastError(DWORD error);
DWORD GetLastError();
BOOL TerminateProcess(HANDLE process, UINT code);
[[noreturn]] void ExitProcess(UINT code);

HANDLE GetStdHandle(DWORD which);
BOOL SetStdHandle(DWORD which, HANDLE handle);
BOOL GetHandleInformation(HANDLE handle, DWORD* flags);
// mask picks the bits to change and flags gives their new values: HANDLE_FLAG_INHERIT with flags
// of 0 clears inheritance.
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD attributes, HANDLE from);
DWORD GetFileAttributesA(const char* name);
DWORD GetFileAttributesW(const wchar_t* name);
DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart);
int _stricmp(const char* a, const char* b);

DWORD GetModuleFileNameA(HMODULE module, char* name, DWORD size);
DWORD GetFileVersionInfoSizeA(const char* name, DWORD* handle);
BOOL GetFileVersionInfoA(const char* name, DWORD handle, DWORD size, void* data);
// *value points into block, so the block must outlive every use of it.
BOOL VerQueryValueA(const void* block, const char* path, void** value, UINT* size);
}

// ---- Messages and processes, for tdctl's look at the manager's window and its call apart.
#define WM_NULL                           0x0000u
#define SMTO_ABORTIFHUNG                  0x0002u
#define SYNCHRONIZE                       0x00100000u
#define DETACHED_PROCESS                  0x00000008u
#define EXTENDED_STARTUPINFO_PRESENT      0x00080000u
#define STARTF_USESTDHANDLES              0x00000100u
#define PROC_THREAD_ATTRIBUTE_HANDLE_LIST 0x00020002u

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

struct STARTUPINFOW {
  DWORD cb;
  wchar_t* lpReserved;
  wchar_t* lpDesktop;
  wchar_t* lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow, cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROC_THREAD_ATTRIBUTE_LIST;
using LPPROC_THREAD_ATTRIBUTE_LIST = PROC_THREAD_ATTRIBUTE_LIST*;

struct STARTUPINFOEXW {
  // Must stay the first member: CreateProcessW receives a STARTUPINFOW pointer and finds the list
  // behind it, told so by EXTENDED_STARTUPINFO_PRESENT and by a cb that covers the whole
  // structure.
  STARTUPINFOW StartupInfo;
  LPPROC_THREAD_ATTRIBUTE_LIST lpAttributeList;
};

extern "C" {
BOOL SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                         UINT milliseconds, DWORD_PTR* result);
HWND GetConsoleWindow();
DWORD GetModuleFileNameW(HMODULE module, wchar_t* name, DWORD size);
HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD attributes, HANDLE from);
BOOL DuplicateHandle(HANDLE fromProcess, HANDLE handle, HANDLE toProcess, HANDLE* duplicate,
                     DWORD access, BOOL inherit, DWORD options);
BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD count, DWORD flags,
                                       SIZE_T* size);
// The list keeps the pointer to value, not a copy, so value must live until
// DeleteProcThreadAttributeList.
BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD flags, DWORD_PTR attribute,
                               void* value, SIZE_T size, void* previous, SIZE_T* returned);
void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST list);
// commandLine may be written to, so it needs a writable buffer and not a literal. Both handles in
// information are the caller's to close.
BOOL CreateProcessW(const wchar_t* program, wchar_t* commandLine, SECURITY_ATTRIBUTES* process,
                    SECURITY_ATTRIBUTES* thread, BOOL inherit, DWORD flags, void* environment,
                    const wchar_t* directory, STARTUPINFOW* startup,
                    PROCESS_INFORMATION* information);
BOOL GetExitCodeProcess(HANDLE process, DWORD* code);
}

// ---- The job in which tdctl's copy makes the call apart, and its completion port. Never made
// here: no copy is ever started.
#define CREATE_SUSPENDED                  0x00000004u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x00001000u
#define JOB_OBJECT_LIMIT_BREAKAWAY_OK     0x00000800u
#define JOB_OBJECT_MSG_NEW_PROCESS        6u

// The class decides which structure information points to: 7 goes with
// JOBOBJECT_ASSOCIATE_COMPLETION_PORT, 9 with JOBOBJECT_EXTENDED_LIMIT_INFORMATION.
enum JOBOBJECTINFOCLASS {
  JobObjectAssociateCompletionPortInformation = 7,
  JobObjectExtendedLimitInformation = 9,
};

// Only the members that tdctl sets.
struct JOBOBJECT_BASIC_LIMIT_INFORMATION {
  DWORD LimitFlags;
};
struct JOBOBJECT_EXTENDED_LIMIT_INFORMATION {
  JOBOBJECT_BASIC_LIMIT_INFORMATION BasicLimitInformation;
};
struct JOBOBJECT_ASSOCIATE_COMPLETION_PORT {
  void* CompletionKey;
  HANDLE CompletionPort;
};
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

extern "C" {
HANDLE CreateJobObjectW(SECURITY_ATTRIBUTES* security, const wchar_t* name);
HANDLE CreateIoCompletionPort(HANDLE file, HANDLE port, ULONG_PTR key, DWORD threads);
BOOL SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS kind, void* information, DWORD size);
// For a process started with CREATE_SUSPENDED this comes before ResumeThread, so that none of its
// code runs outside the job.
BOOL AssignProcessToJobObject(HANDLE job, HANDLE process);
// For a job's port, *bytes carries the message number, such as JOB_OBJECT_MSG_NEW_PROCESS, and not
// a length.
BOOL GetQueuedCompletionStatus(HANDLE port, DWORD* bytes, ULONG_PTR* key, LPOVERLAPPED* overlapped,
                               DWORD milliseconds);
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
DWORD ResumeThread(HANDLE thread);
}
