// silent_manager: a manager that hangs. It owns a window of the manager's class, so that the
// library finds it, but its thread never takes a message off its queue, so that no send to it
// ever returns. It runs until it is ended.
#include <windows.h>

#include "manager_link/manager_window.h"

int main() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = manager_link::kManagerWindowClass;
  if (RegisterClassA(&windowClass) == 0) return 1;
  HWND window = CreateWindowA(manager_link::kManagerWindowClass, "silent", WS_OVERLAPPEDWINDOW, 0,
                              0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  Sleep(INFINITE);
  return 0;
}
