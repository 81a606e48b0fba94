// The manager link's window calls as a test sees them: every call goes on to the system and is
// counted; sends can be refused with a chosen error, as User Interface Privilege Isolation
// refuses a send to a window of higher integrity, and lookups can hand out a window that has
// gone, as a lookup does when the manager closes just after it. The real platform does neither
// on demand.
#pragma once

#include <windows.h>

#include "manager_link/window_calls.h"

namespace test_support {

class WindowLedger {
 public:
  WindowLedger();   // puts the ledger's calls in place
  ~WindowLedger();  // puts back the calls it replaced
  WindowLedger(const WindowLedger&) = delete;
  WindowLedger& operator=(const WindowLedger&) = delete;

  // From the nth send on (1: the first), the send delivers nothing, leaves error as the last
  // error and reports failure.
  void RefuseSends(DWORD error, int nth = 1);

  // The first count lookups answer with a window that was destroyed before them, whatever
  // windows exist; the system's send to it fails as a send to a closed window does. Later
  // lookups go to the system.
  void HandOutGoneWindow(int count = 1);
  HWND GoneWindow() const;

  // Calls made so far; refused sends and lookups answered with the gone window included.
  int Lookups() const;
  int Sends() const;

 private:
  const manager_link::WindowCalls* previous_;
};

}  // namespace test_support
