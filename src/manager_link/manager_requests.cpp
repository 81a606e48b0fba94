#include "manager_link/manager_requests.h"

#include "manager_link/manager_window.h"
#include "tdapi.h"

namespace manager_link {
namespace {

// Looks the window up and sends one request: TD_OK with the answer in *reply; otherwise the
// result of the request, and *reply is left alone. A manager that took no messages for the hang
// limit runs, but what it would have answered is not known.
DWORD Request(ManagerRequest request, LPARAM argument, LRESULT* reply) {
  SendResult result = RequestManager(request, argument);
  switch (result.delivery) {
    case Delivery::kReplied: *reply = result.reply; return TD_OK;
    case Delivery::kNoAnswer: return TDERR_NOT_CONFIRMED;
    case Delivery::kWindowGone:
    case Delivery::kBlocked: break;
  }
  return TDERR_NOT_RUNNING;
}

// The 32-bit caller value travels as lParam unchanged; on 64-bit Windows it is zero-extended.
LPARAM CallerValue(DWORD value) { return static_cast<LPARAM>(static_cast<ULONG_PTR>(value)); }

}  // namespace

DWORD Notify(ManagerRequest request, DWORD value) {
  LRESULT reply;
  return Request(request, CallerValue(value), &reply);
}

DWORD CheckApiStatus() {
  LRESULT reply;
  DWORD result = Request(manager_names::kCheckApiStatus, 0, &reply);
  if (result != TD_OK) return result;
  return reply == manager_names::kAcknowledged ? TD_OK : TDERR_NOT_CONFIRMED;
}

DWORD GetSyncStatus(DWORD* status) {
  LRESULT reply;
  DWORD result = Request(manager_names::kGetSyncStatus, 0, &reply);
  if (result != TD_OK) return result;
  *status = reply != 0 ? 1 : 0;
  return TD_OK;
}

DWORD RefreshConduitInfo() {
  LRESULT reply;
  DWORD result = Request(manager_names::kRefreshConduitInfo, 0, &reply);
  if (result != TD_OK) return result;
  return static_cast<DWORD>(reply);
}

}  // namespace manager_link
