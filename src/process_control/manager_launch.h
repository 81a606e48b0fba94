// Starting the manager's process.
#pragma once

#include <windows.h>

namespace process_control {

// Reads the manager's program path, creates its process with the switches that flags choose,
// and waits for its window. Returns a result code of tdapi.h.
DWORD LaunchManager(DWORD flags);

}  // namespace process_control
