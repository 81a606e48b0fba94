// The transports the manager listens on: reading one's stored status, and switching one through
// the running manager when there is one, straight in the registry when there is none, confirmed
// by reading it back. Both return a result code of tdapi.h; type is 0 to 4 (TD_COMM_*).
#pragma once

#include <windows.h>

namespace settings {

// Stores the transport's status in *status (not null): the number stored per user, or the
// transport's default when none can be read. Always TD_OK.
DWORD ReadTransportStatus(DWORD type, DWORD* status);

// Switches the transport to status (TD_COMM_OFF or TD_COMM_ON).
DWORD SwitchTransport(DWORD type, DWORD status);

}  // namespace settings
