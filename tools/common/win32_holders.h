// Owners of Win32 resources for the tools, the tests and the bench: each closes what it holds
// when it goes, and hands its slot to the call that fills it in after closing what was there.
// Header-only; the library itself keeps its own (settings::ScopedKey), which goes through its
// registry seam.
#pragma once

#include <windows.h>

namespace win32 {

// Owns one value of a kind that Traits describes: its type (Value), the value that holds
// nothing (None), whether a value holds something (Valid), and how it is given back (Close).
template <typename Traits>
class Unique {
 public:
  using Value = typename Traits::Value;

  Unique() = default;
  explicit Unique(Value value) : value_(value) {}
  ~Unique() { Reset(); }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  // For the call that fills it in; closes what was held before.
  Value* Receive() {
    Reset();
    return &value_;
  }
  Value Get() const { return value_; }
  bool Valid() const { return Traits::Valid(value_); }
  explicit operator bool() const { return Valid(); }

  void Reset(Value value = Traits::None()) {
    if (Valid()) Traits::Close(value_);
    value_ = value;
  }

 private:
  Value value_ = Traits::None();
};

struct KeyTraits {
  using Value = HKEY;
  static HKEY None() { return nullptr; }
  static bool Valid(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};

// Null and INVALID_HANDLE_VALUE both hold nothing.
struct HandleTraits {
  using Value = HANDLE;
  static HANDLE None() { return nullptr; }
  static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

// An open registry key.
using UniqueKey = Unique<KeyTraits>;
// A kernel object handle.
using UniqueHandle = Unique<HandleTraits>;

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
