#include "manager_link/manager_window.h"

#include "manager_link/window_calls.h"

namespace manager_link {
namespace {

SendResult Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowCalls& calls = CurrentWindowCalls();
  LRESULT reply = 0;
  bool sent = calls.send(window, message, wParam, lParam, &reply);
  // Taken before the check, which may leave an error of its own.
  const DWORD error = sent ? ERROR_SUCCESS : GetLastError();
  if (!sent || reply == 0) {
    if (!calls.exists(window)) return {Delivery::kWindowGone, 0};
    if (!sent) return {error == ERROR_TIMEOUT ? Delivery::kNoAnswer : Delivery::kBlocked, 0};
  }
  return {Delivery::kReplied, reply};
}

}  // namespace

HWND FindManagerWindow() { return CurrentWindowCalls().find(manager_names::kManagerWindowClass); }

SendResult SendManagerRequest(HWND window, ManagerRequest request, LPARAM argument) {
  return Send(window, manager_names::kManagerRequestMessage, request, argument);
}

SendResult RequestManager(ManagerRequest request, LPARAM argument) {
  HWND window = FindManagerWindow();
  if (window == nullptr) return {Delivery::kWindowGone, 0};
  return SendManagerRequest(window, request, argument);
}

Delivery SendMenuCommand(HWND window, WPARAM command) {
  return Send(window, WM_COMMAND, command, 0).delivery;
}

}  // namespace manager_link
