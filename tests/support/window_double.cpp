#include "window_double.h"

#include <string>

namespace test_support {
namespace {

// A top-level window of this thread, destroyed at once: its handle names no window any more.
HWND MakeGoneWindow() {
  HWND window = CreateWindowExA(0, "Static", "gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) {
    ReportFailure("no window to destroy (error " + std::to_string(GetLastError()) + ")");
  } else {
    DestroyWindow(window);
  }
  if (IsWindow(window)) ReportFailure("a destroyed window still exists");
  return window;
}

}  // namespace

const manager_link::WindowCalls WindowDouble::kCalls = {&Find, &Send, &Exists};

WindowDouble::WindowDouble() : SeamDouble(manager_link::ReplaceWindowCalls, kCalls) {}

void WindowDouble::HandOutGoneWindow(int count) {
  if (gone_ == nullptr) gone_ = MakeGoneWindow();
  // The limit is an absolute lookup number: after three lookups a count of 2 gives 5, so lookups 4
  // and 5 get the gone window.
  goneUntil_ = CallsOf(WindowCall::kFind) + count;
}

HWND WindowDouble::Find(const char* windowClass) {
  WindowDouble& self = Active();
  if (self.RefusedLeavingLastError(WindowCall::kFind)) return nullptr;
  HWND window = self.CallsOf(WindowCall::kFind) <= self.goneUntil_ ? self.gone_
                                                                   : self.Below().find(windowClass);
  if (window != nullptr) self.handedOut_.push_back(window);
  return window;
}

bool WindowDouble::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* reply) {
  if (Active().RefusedLeavingLastError(WindowCall::kSend)) return false;
  return Active().Below().send(window, message, wParam, lParam, reply);
}

bool WindowDouble::Exists(HWND window) {
  if (Active().RefusedLeavingLastError(WindowCall::kExists)) return false;
  return Active().Below().exists(window);
}

}  // namespace test_support
