// How the library talks to the sync manager's main window (its class, message and codes are in
// manager_names.h).
#pragma once

#include <windows.h>

#include "manager_names.h"

namespace manager_link {

using manager_names::ManagerRequest;

// Looks the manager's window up; null when the manager is not running. Never cached: the
// manager may come and go between any two calls.
HWND FindManagerWindow();

// Sends one request synchronously and returns the window procedure's reply. If the window has
// gone since the lookup, whatever the send returns is the reply.
LRESULT SendManagerRequest(HWND window, ManagerRequest request, LPARAM argument = 0);

// Sends a menu command synchronously (lParam 0); the reply carries no meaning.
void SendMenuCommand(HWND window, WPARAM command);

}  // namespace manager_link
