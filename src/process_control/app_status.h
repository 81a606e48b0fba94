// Stopping, starting and restarting the manager on the caller's request.
#pragma once

#include <windows.h>

namespace process_control {

// Runs request (TD_APP_STOP, TD_APP_START or TD_APP_RESTART; flags choose the switches of a
// start) and returns a result code of tdapi.h; TDERR_BAD_APP_STATUS for any other request, and
// for any request made on a thread that is inside this function already (call_mark.h).
DWORD SetAppStatus(DWORD request, DWORD flags);

}  // namespace process_control
