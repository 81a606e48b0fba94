#include "manager_state.h"

#include <windows.h>

#include "manager_link/manager_window.h"

namespace tdctl {
namespace {

HWND ManagerWindow() { return FindWindowA(manager_names::kManagerWindowClass, nullptr); }

}  // namespace

bool ManagerWindowExists() { return ManagerWindow() != nullptr; }

Reach ReachManager(unsigned long milliseconds) {
  HWND window = ManagerWindow();
  if (window == nullptr) return Reach::kNoWindow;
  DWORD_PTR reply = 0;
  // SMTO_ABORTIFHUNG: a window the system already counts as hung is not waited for.
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &reply) != 0
             ? Reach::kAnswers
             : Reach::kSilent;
}

}  // namespace tdctl
