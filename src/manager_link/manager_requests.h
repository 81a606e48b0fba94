// The requests to the running manager, each returning a result code of tdapi.h. Every one looks
// the manager's window up again and sends it one request synchronously; TDERR_NOT_RUNNING when
// there is no window (then nothing is sent) or the request did not reach it, and
// TDERR_NOT_CONFIRMED when the manager took no messages for the hang limit (nothing is stored).
#pragma once

#include <windows.h>

#include "manager_names.h"

namespace manager_link {

// A request whose reply carries no meaning, with value as its argument: TD_OK once it is sent.
DWORD Notify(manager_names::ManagerRequest request, DWORD value = 0);

// TD_OK when the manager acknowledges that it serves this interface, else TDERR_NOT_CONFIRMED.
DWORD CheckApiStatus();

// Stores 1 in *status while a synchronisation is in progress, else 0; status must not be null.
DWORD GetSyncStatus(DWORD* status);

// The manager's reply itself, truncated to 32 bits.
DWORD RefreshConduitInfo();

}  // namespace manager_link
