#include "manager_link/manager_window.h"

namespace manager_link {

HWND FindManagerWindow() { return FindWindowA(manager_names::kManagerWindowClass, nullptr); }

LRESULT SendManagerRequest(HWND window, ManagerRequest request, LPARAM argument) {
  return SendMessageA(window, manager_names::kManagerRequestMessage, request, argument);
}

void SendMenuCommand(HWND window, WPARAM command) { SendMessageA(window, WM_COMMAND, command, 0); }

}  // namespace manager_link
