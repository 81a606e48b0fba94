// The one owner of a handle-like value, for the library and its tools alike: it gives back what
// it holds when it goes, and hands its slot to the call that fills it in after giving back what
// was there. The library's registry keys close through its registry seam and the tools' through
// the system, so the kinds (Traits) stay with each; the owner is this one.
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

// An open registry key, given back by close: the system's call for the tools, one through the
// registry seam for the library.
template <LONG (*close)(HKEY)>
struct KeyTraits {
  using Value = HKEY;
  static HKEY None() { return nullptr; }
  static bool Valid(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { close(key); }
};

}  // namespace win32
