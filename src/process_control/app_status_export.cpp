// TdSetAppStatus: stop, start or restart the manager.
#include "frame/frame.h"
#include "frame/manager_control.h"
#include "tdapi.h"

extern "C" TDRESULT WINAPI TdSetAppStatus(DWORD request, DWORD flags) {
  ManagerControl* manager = frame::Manager();
  // Only a caller that reaches the library's code before its first attach sees no singleton.
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  return manager->SetAppStatus(request, flags);
}
