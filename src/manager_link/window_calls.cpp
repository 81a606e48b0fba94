#include "manager_link/window_calls.h"

#include "platform_seam.h"

namespace manager_link {
namespace {

HWND SystemFind(const char* windowClass) { return FindWindowA(windowClass, nullptr); }

bool SystemSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* reply) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(window, message, wParam, lParam, kSendFlags, kSendBoundMs, &answer) ==
      0) {
    return false;
  }
  *reply = static_cast<LRESULT>(answer);
  return true;
}

bool SystemExists(HWND window) { return IsWindow(window) != FALSE; }

constexpr WindowCalls kSystemCalls = {&SystemFind, &SystemSend, &SystemExists};

PlatformSeam<WindowCalls> g_seam(kSystemCalls);

}  // namespace

const WindowCalls& CurrentWindowCalls() { return g_seam.Current(); }

const WindowCalls& SystemWindowCalls() { return g_seam.System(); }

const WindowCalls* ReplaceWindowCalls(const WindowCalls* calls) { return g_seam.Replace(calls); }

}  // namespace manager_link
