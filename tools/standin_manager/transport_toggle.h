// The manager's side of the transport menu commands: each toggles one transport and stores the
// new value under the per-user settings before the command returns, which is what the library
// reads back to confirm a switch.
#pragma once

#include <windows.h>

namespace standin {

// Flips the stored value of the transport that command switches (0 becomes 1, anything else
// 0; a number stored as decimal text counts as that number, any other value as the default)
// and stores it as a number. False when command is no transport command or the value cannot be
// stored.
bool ToggleTransport(WPARAM command);

}  // namespace standin
