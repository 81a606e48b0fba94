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
  DWORD SetAppStatus(DWORD request, DWORD flags);

 private:
  DWORD Stop();
  DWORD Start(DWORD flags);
  DWORD Restart(DWORD flags);
  // Reads the manager's path, creates its process with the switches of flags, waits for it.
  DWORD Launch(DWORD flags);
  // Bounded waits for the manager's window to go and to appear; false when they give up.
  bool WaitForExit();
  bool WaitForStart();
};
