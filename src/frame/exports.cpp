// The twelve exports of TDAPI.dll (tdapi.def gives their ordinals). Each checks its arguments in
// their fixed order and hands the work to one function of the subsystem that owns it. The three
// that run on the ManagerControl singleton find none before the first process attach, when the
// library's frame is not set up, and report TDERR_NOT_RUNNING.
#include "frame/frame.h"
#include "frame/manager_control.h"
#include "manager_link/manager_requests.h"
#include "tdapi.h"

extern "C" {

TDRESULT WINAPI TdGetApiVersion(DWORD* version) {
  if (version == nullptr) return TDERR_NULL_POINTER;
  *version = TD_API_VERSION;
  return TD_OK;
}

TDRESULT WINAPI TdGetSyncStatus(DWORD* status) {
  if (status == nullptr) return TDERR_NULL_POINTER;
  return manager_link::GetSyncStatus(status);
}

TDRESULT WINAPI TdCheckApiStatus(void) { return manager_link::CheckApiStatus(); }

TDRESULT WINAPI TdDisplayCustomDlg(void) {
  return manager_link::Notify(manager_names::kDisplayCustomDlg);
}

TDRESULT WINAPI TdDisplaySetupDlg(void) {
  return manager_link::Notify(manager_names::kDisplaySetupDlg);
}

TDRESULT WINAPI TdDisplayLog(DWORD value) {
  return manager_link::Notify(manager_names::kDisplayLog, value);
}

TDRESULT WINAPI TdResetComm(void) { return manager_link::Notify(manager_names::kResetComm); }

TDRESULT WINAPI TdSetCommStatus(DWORD type, DWORD status) {
  // The status is checked first: a bad status and a bad type together report the status.
  if (status != TD_COMM_OFF && status != TD_COMM_ON) return TDERR_BAD_COMM_STATUS;
  if (type > TD_COMM_USB) return TDERR_BAD_TYPE;
  ManagerControl* manager = frame::Manager();
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  return manager->SetCommStatus(type, status);
}

TDRESULT WINAPI TdGetCommStatus(DWORD type, DWORD* status) {
  if (type > TD_COMM_USB) return TDERR_BAD_TYPE;
  if (status == nullptr) return TDERR_NULL_POINTER;
  ManagerControl* manager = frame::Manager();
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  return manager->GetCommStatus(type, status);
}

TDRESULT WINAPI TdRefreshConduitInfo(void) { return manager_link::RefreshConduitInfo(); }

TDRESULT WINAPI TdSetAppStatus(DWORD request, DWORD flags) {
  // Before the first attach no request is checked either.
  ManagerControl* manager = frame::Manager();
  if (manager == nullptr) return TDERR_NOT_RUNNING;
  if (request > TD_APP_RESTART) return TDERR_BAD_APP_STATUS;
  return manager->SetAppStatus(request, flags);
}

TDRESULT WINAPI TdDisplayFileLink(DWORD value) {
  return manager_link::Notify(manager_names::kDisplayFileLink, value);
}

}  // extern "C"
