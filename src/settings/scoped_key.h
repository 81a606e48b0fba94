// An open registry key that closes itself on every way out of the function that opened it.
#pragma once

#include <windows.h>

#include "settings/registry_calls.h"
#include "unique_holder.h"

namespace settings {

// Closed through the registry seam, as it was opened.
inline LONG CloseThroughSeam(HKEY key) { return CurrentRegistryCalls().close(key); }

// Receive() for the open or create call to fill in; Reset() closes the key early.
using ScopedKey = win32::Unique<win32::KeyTraits<CloseThroughSeam>>;

}  // namespace settings
