// Owners of Win32 resources for the tools, the tests and the bench, closed by the system's own
// calls. Header-only; the owner is the library's (unique_holder.h), whose registry keys close
// through its registry seam instead (settings::ScopedKey).
#pragma once

#include <windows.h>

#include "unique_holder.h"

namespace win32 {

// The system's close of a registry key, as a call of the library's own convention.
inline LONG CloseKey(HKEY key) { return RegCloseKey(key); }

// Null and INVALID_HANDLE_VALUE both hold nothing.
struct HandleTraits {
  using Value = HANDLE;
  static HANDLE None() { return nullptr; }
  static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

// An open registry key.
using UniqueKey = Unique<KeyTraits<CloseKey>>;
// A kernel object handle.
using UniqueHandle = Unique<HandleTraits>;

// What CreateProcess fills in: it holds something while either handle is open, and both are
// closed when it goes.
struct ProcessInformationTraits {
  using Value = PROCESS_INFORMATION;
  static PROCESS_INFORMATION None() { return PROCESS_INFORMATION(); }
  static bool Valid(const PROCESS_INFORMATION& info) {
    return info.hProcess != nullptr || info.hThread != nullptr;
  }
  static void Close(const PROCESS_INFORMATION& info) {
    if (info.hThread != nullptr) CloseHandle(info.hThread);
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
  }
};

class UniqueProcessInformation : public Unique<ProcessInformationTraits> {
 public:
  HANDLE Process() const { return Get().hProcess; }
  DWORD ProcessId() const { return Get().dwProcessId; }
};

}  // namespace win32
