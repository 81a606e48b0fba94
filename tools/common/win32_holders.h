// Owners of Win32 resources for the tools, the tests and the bench: each closes what it holds
// when it goes, and hands its slot to the call that fills it in after closing what was there.
// Header-only; the library itself keeps its own (settings::ScopedKey), which goes through its
// registry seam.
#pragma once

#include <windows.h>

namespace win32 {

// An open registry key.
class UniqueKey {
 public:
  UniqueKey() = default;
  explicit UniqueKey(HKEY key) : key_(key) {}
  ~UniqueKey() { Reset(); }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;

  // For the open or create call to fill in; closes the key held before.
  HKEY* Receive() {
    Reset();
    return &key_;
  }
  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  void Reset() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// A kernel object handle; null and INVALID_HANDLE_VALUE both mean none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE* Receive() {
    Reset();
    return &handle_;
  }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }

  void Reset(HANDLE handle = nullptr) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// What CreateProcess fills in: both handles are closed when it goes.
class UniqueProcessInformation {
 public:
  UniqueProcessInformation() = default;
  ~UniqueProcessInformation() { Reset(); }
  UniqueProcessInformation(const UniqueProcessInformation&) = delete;
  UniqueProcessInformation& operator=(const UniqueProcessInformation&) = delete;

  PROCESS_INFORMATION* Receive() {
    Reset();
    return &info_;
  }
  const PROCESS_INFORMATION& Get() const { return info_; }
  HANDLE Process() const { return info_.hProcess; }
  DWORD ProcessId() const { return info_.dwProcessId; }

  void Reset() {
    if (info_.hThread != nullptr) CloseHandle(info_.hThread);
    if (info_.hProcess != nullptr) CloseHandle(info_.hProcess);
    info_ = PROCESS_INFORMATION();
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

}  // namespace win32
