// The manager link's window calls as a test sees them: every call goes on to the system and is
// counted, and the windows the lookups hand out are kept. A refused call leaves its error as the
// last error and fails: a lookup finds no window, a send delivers nothing (as User Interface
// Privilege Isolation refuses a send to a window of higher integrity with ERROR_ACCESS_DENIED,
// or as the system's send gives up with ERROR_TIMEOUT on a window that took no messages for the
// hang limit), a check finds the window gone. Lookups can also hand out a window that has gone, as
// a lookup does when the manager closes just after it. The real platform does none of these on
// demand.
#pragma once

#include <windows.h>

#include <vector>

#include "manager_link/window_calls.h"
#include "seam_double.h"

namespace test_support {

enum class WindowCall { kFind, kSend, kExists };

class WindowDouble : public SeamDouble<WindowDouble, manager_link::WindowCalls, WindowCall, DWORD> {
 public:
  WindowDouble();

  // The next count lookups answer with a window that was destroyed before them, whatever
  // windows exist; the system's send to it fails as a send to a closed window does. Later
  // lookups go to the system.
  void HandOutGoneWindow(int count = 1);
  HWND GoneWindow() const { return gone_; }

  // The windows that the lookups handed out, in order; lookups that found none leave nothing.
  const std::vector<HWND>& HandedOut() const { return handedOut_; }

 private:
  static HWND Find(const char* windowClass);
  static bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* reply);
  static bool Exists(HWND window);

  static const manager_link::WindowCalls kCalls;

  HWND gone_ = nullptr;
  int goneUntil_ = 0;  // lookups up to this number hand out the gone window
  std::vector<HWND> handedOut_;
};

}  // namespace test_support
