// The two transport exports: arguments checked in their fixed order, then the singleton's work.
#include "frame/frame.h"
#include "frame/manager_control.h"
#include "tdapi.h"

extern "C" {

TDRESULT WINAPI TdGetCommStatus(DWORD type, DWORD* status) {
  if (type > TD_COMM_USB) return TDERR_BAD_TYPE;
  if (status == nullptr) return TDERR_NULL_POINTER;
  ManagerControl* manager = frame::Manager();
  // Null only before the first process attach, when the library's frame is not set up.
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  return manager->GetCommStatus(type, status);
}

TDRESULT WINAPI TdSetCommStatus(DWORD type, DWORD status) {
  // The status is checked first: a bad status and a bad type together report the status.
  if (status != TD_COMM_OFF && status != TD_COMM_ON) return TDERR_BAD_COMM_STATUS;
  if (type > TD_COMM_USB) return TDERR_BAD_TYPE;
  ManagerControl* manager = frame::Manager();
  // Null only before the first process attach, when the library's frame is not set up.
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  return manager->SetCommStatus(type, status);
}

}  // extern "C"
