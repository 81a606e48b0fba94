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
