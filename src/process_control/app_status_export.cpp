// TdSetAppStatus: stop, start or restart the manager.
#include "frame/frame.h"
#include "frame/manager_control.h"
#include "process_control/call_mark.h"
#include "tdapi.h"

extern "C" TDRESULT WINAPI TdSetAppStatus(DWORD request, DWORD flags) {
  ManagerControl* manager = frame::Manager();
  // Only a caller that reaches the library's code before its first attach sees no singleton.
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  // A request made from the caller's own window procedure while this thread waits in a stop,
  // start or restart is refused as a request that cannot be carried out: nothing is done.
  const process_control::AppStatusCallMark mark;
  if (mark.Nested()) return TDERR_BAD_APP_STATUS;
  return manager->SetAppStatus(request, flags);
}
