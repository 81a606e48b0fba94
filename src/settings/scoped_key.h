// An open registry key that closes itself on every way out of the function that opened it.
#pragma once

#include <windows.h>

#include "settings/registry_calls.h"

namespace settings {

class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Close(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  // For the open or create call to fill in; closes the key held before.
  HKEY* Receive() {
    Close();
    return &key_;
  }
  HKEY Get() const { return key_; }

  void Close() {
    if (key_ != nullptr) {
      CurrentRegistryCalls().close(key_);
      key_ = nullptr;
    }
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace settings
