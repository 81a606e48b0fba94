// The library frame: process attach and detach, and the two process-wide values that the rest
// of the library shares (the ManagerControl singleton and the library's module handle).
#pragma once

#include <windows.h>

class ManagerControl;

namespace frame {

// Reason-code handler behind the entry point. Reports success for every reason code.
BOOL HandleLoaderReason(HINSTANCE module, DWORD reason);

// The singleton; null before the first process attach and after the last detach.
ManagerControl* Manager();

// The module handle passed at the first process attach; 0 before it.
HINSTANCE ModuleHandle();

// Process attaches not yet matched by a detach.
LONG AttachCount();

}  // namespace frame
