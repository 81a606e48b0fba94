// The exports that are one request each to the running manager.
#include "manager_link/manager_window.h"
#include "tdapi.h"

namespace {

using manager_link::ManagerRequest;

// Looks the window up and sends one request; false when the manager is not running or the
// request did not reach it, and *reply is left alone then.
bool Request(ManagerRequest request, LPARAM argument, LRESULT* reply) {
  manager_link::SendResult result = manager_link::RequestManager(request, argument);
  if (result.delivery != manager_link::Delivery::kReplied) return false;
  *reply = result.reply;
  return true;
}

// For the requests whose reply carries no meaning.
TDRESULT Notify(ManagerRequest request, LPARAM argument = 0) {
  LRESULT reply;
  return Request(request, argument, &reply) ? TD_OK : TDERR_NOT_RUNNING;
}

// The 32-bit caller value travels as lParam unchanged; on 64-bit Windows it is zero-extended.
LPARAM CallerValue(DWORD value) { return static_cast<LPARAM>(static_cast<ULONG_PTR>(value)); }

}  // namespace

extern "C" {

TDRESULT WINAPI TdCheckApiStatus(void) {
  LRESULT reply;
  if (!Request(manager_names::kCheckApiStatus, 0, &reply)) return TDERR_NOT_RUNNING;
  return reply == manager_names::kAcknowledged ? TD_OK : TDERR_NOT_CONFIRMED;
}

TDRESULT WINAPI TdGetSyncStatus(DWORD* status) {
  if (status == nullptr) return TDERR_NULL_POINTER;
  LRESULT reply;
  if (!Request(manager_names::kGetSyncStatus, 0, &reply)) return TDERR_NOT_RUNNING;
  *status = reply != 0 ? 1 : 0;
  return TD_OK;
}

TDRESULT WINAPI TdResetComm(void) { return Notify(manager_names::kResetComm); }

TDRESULT WINAPI TdDisplayCustomDlg(void) { return Notify(manager_names::kDisplayCustomDlg); }

TDRESULT WINAPI TdDisplaySetupDlg(void) { return Notify(manager_names::kDisplaySetupDlg); }

TDRESULT WINAPI TdDisplayLog(DWORD value) {
  return Notify(manager_names::kDisplayLog, CallerValue(value));
}

TDRESULT WINAPI TdDisplayFileLink(DWORD value) {
  return Notify(manager_names::kDisplayFileLink, CallerValue(value));
}

TDRESULT WINAPI TdRefreshConduitInfo(void) {
  LRESULT reply;
  if (!Request(manager_names::kRefreshConduitInfo, 0, &reply)) return TDERR_NOT_RUNNING;
  // The manager's reply is the result, truncated to the 32 bits of the interface.
  return static_cast<TDRESULT>(reply);
}

}  // extern "C"
