#include "manager_link/manager_requests.h"

#include "manager_link/manager_window.h"
#include "tdapi.h"

namespace manager_link {
namespace {

// Looks the window up and sends one request; false when the manager is not running or the
// request did not reach it, and *reply is left alone then.
bool Request(ManagerRequest request, LPARAM argument, LRESULT* reply) {
  SendResult result = RequestManager(request, argument);
  if (result.delivery != Delivery::kReplied) return false;
  *reply = result.reply;
  return true;
}

// The 32-bit caller value travels as lParam unchanged; on 64-bit Windows it is zero-extended.
LPARAM CallerValue(DWORD value) { return static_cast<LPARAM>(static_cast<ULONG_PTR>(value)); }

}  // namespace

DWORD Notify(ManagerRequest request, DWORD value) {
  LRESULT reply;
  return Request(request, CallerValue(value), &reply) ? TD_OK : TDERR_NOT_RUNNING;
}

DWORD CheckApiStatus() {
  LRESULT reply;
  if (!Request(manager_names::kCheckApiStatus, 0, &reply)) return TDERR_NOT_RUNNING;
  return reply == manager_names::kAcknowledged ? TD_OK : TDERR_NOT_CONFIRMED;
}

DWORD GetSyncStatus(DWORD* status) {
  LRESULT reply;
  if (!Request(manager_names::kGetSyncStatus, 0, &reply)) return TDERR_NOT_RUNNING;
  *status = reply != 0 ? 1 : 0;
  return TD_OK;
}

DWORD RefreshConduitInfo() {
  LRESULT reply;
  if (!Request(manager_names::kRefreshConduitInfo, 0, &reply)) return TDERR_NOT_RUNNING;
  return static_cast<DWORD>(reply);
}

}  // namespace manager_link
