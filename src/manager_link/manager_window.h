// How the library talks to the sync manager's main window (its class, message and codes are in
// manager_names.h).
#pragma once

#include <windows.h>

#include "manager_names.h"

namespace manager_link {

using manager_names::ManagerRequest;

// What became of one message sent to the manager's window.
enum class Delivery {
  kReplied,     // the window procedure answered
  kWindowGone,  // the window no longer exists: no manager runs now
  kBlocked,     // the window exists, but the system did not deliver the message to it (User
                // Interface Privilege Isolation keeps a caller from a manager of higher
                // integrity)
  kNoAnswer,    // the window exists, but its thread took no messages for the hang limit
                // (TD_HANG_LIMIT_MS): the send gave up, and the manager may still handle the
                // message later
};

struct SendResult {
  Delivery delivery;
  LRESULT reply;  // the window procedure's answer when delivery is kReplied, else 0
};

// Looks the manager's window up; null when the manager is not running. Never cached: the
// manager may come and go between any two calls.
HWND FindManagerWindow();

// Sends one request synchronously, bounded by the hang limit only for a manager that takes no
// messages, and tells a reply from a send that failed or gave up. A reply of 0 from a window that
// no longer exists when the send returns counts as kWindowGone: a window destroyed while the
// request waited for it can answer so, and nothing else tells that apart from a manager that
// answered 0 and closed.
SendResult SendManagerRequest(HWND window, ManagerRequest request, LPARAM argument = 0);

// Looks the window up again and sends one request to it; kWindowGone when there is none.
SendResult RequestManager(ManagerRequest request, LPARAM argument = 0);

// Sends a menu command synchronously (lParam 0), as a request is sent; the reply carries no
// meaning.
Delivery SendMenuCommand(HWND window, WPARAM command);

}  // namespace manager_link
