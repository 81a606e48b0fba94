// The manager's command-line switches, chosen by the caller's launch flags.
#pragma once

#include <windows.h>

class TextBuffer;

namespace process_control {

// Appends to commandLine, in the manager's fixed order (manager_names::kLaunchSwitches), one
// switch (each beginning with a space) for every launch flag set in flags; other bits are
// ignored. Returns 0, or the text buffer's code when it could not take a switch.
int AppendLaunchSwitches(DWORD flags, TextBuffer* commandLine);

}  // namespace process_control
