// ManagerControl: the process-wide object without data on which the transport switches and the
// stop, start and restart operations run. Each method hands the work to the subsystem that owns
// it (src/settings/ and src/process_control/); the exports have checked the arguments.
#pragma once

#include <windows.h>

class ManagerControl {
 public:
  // type 0 to 4 (TD_COMM_*), status not null.
  DWORD GetCommStatus(DWORD type, DWORD* status);
  // type 0 to 4, status TD_COMM_OFF or TD_COMM_ON.
  DWORD SetCommStatus(DWORD type, DWORD status);
  // request TD_APP_STOP, TD_APP_START or TD_APP_RESTART. Returns a result code of tdapi.h.
  DWORD SetAppStatus(DWORD request, DWORD flags);
};
