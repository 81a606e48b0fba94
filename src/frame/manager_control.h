// ManagerControl: the process-wide object without data on which the transport switches and the
// stop, start and restart operations run. The methods live with the subsystems that own the
// work: src/settings/ (transports) and src/process_control/ (stop, start, restart, launch).
#pragma once

#include <windows.h>

class ManagerControl {
 public:
  // Transports (src/settings/transport_settings.cpp). type and status are already validated
  // by the exports: type 0 to 4, status 0 or 1.
  DWORD GetCommStatus(DWORD type, DWORD* status);
  DWORD SetCommStatus(DWORD type, DWORD status);

  // Stop, start, restart (src/process_control/). Returns a result code of tdapi.h.
  // Its steps are in src/process_control/manager_steps.h.
  DWORD SetAppStatus(DWORD request, DWORD flags);
};
