// An open registry key that closes itself on every way out of the function that opened it.
#pragma once

#include <windows.h>

#include "settings/registry_calls.h"
#include "unique_holder.h"

namespace settings {

// Closed through the registry seam, as it was opened.
struct SeamKeyTraits {
  using Value = HKEY;
  static HKEY None() { return nullptr; }
  static bool Valid(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { CurrentRegistryCalls().close(key); }
};

// Receive() for the open or create call to fill in; Reset() closes the key early.
using ScopedKey = win32::Unique<SeamKeyTraits>;

}  // namespace settings
