/*
 * Gives a test a window that counts the messages other threads send it, and threads that flood a
 * window with such sends. The senders wait for a start event, then send until their time is up or
 * the abandon event is set. Each send blocks until the window's thread takes it, so the flood must
 * be ended on that thread, which keeps taking sends while it waits.
 */
#include "caller_window.h"

#include <gtest/gtest.h>

#include <utility>

namespace process_control_test {
namespace {

constexpr char kClass[] = "TdapiTestCaller";
// What the flood sends: a message of the window's own range, which it leaves to the default.
constexpr UINT kFloodMessage = WM_APP + 1;
// Senders that never see their start end by themselves after this.
constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kPumpStepMs = 10;

}  // namespace

CallerWindow::CallerWindow(Handler onSent) : onSent_(std::move(onSent)) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClass;
  RegisterClassA(&windowClass);
  window_ = CreateWindowExA(0, kClass, "caller", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                            nullptr, windowClass.hInstance, this);
  EXPECT_NE(window_, nullptr);
}

CallerWindow::~CallerWindow() {
  // A class can be unregistered only once its windows are gone, and only the thread that created a
  // window can destroy it.
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClassA(kClass, GetModuleHandleA(nullptr));
}

LRESULT CALLBACK CallerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before this one find no object and get default handling only.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CallerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // InSendMessage is false for messages from the window's own thread, so creation is not counted.
  if (self != nullptr && InSendMessage()) {
    ++self->sent_;
    if (self->onSent_) self->onSent_(message);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

SendFlood::SendFlood(HWND target, int senders, DWORD floodMs, HANDLE start)
    : shared_{target, floodMs, start,
              win32::UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr))} {
  EXPECT_TRUE(shared_.abandon.Valid());
  for (int i = 0; i < senders; ++i) {
    threads_.emplace_back(CreateThread(nullptr, 0, Send, &shared_, 0, nullptr));
    EXPECT_TRUE(threads_.back().Valid());
  }
}

SendFlood::~SendFlood() {
  if (Finish(kStartTimeoutMs)) return;
  // They use this object's state.
  for (const win32::UniqueHandle& thread : threads_) TerminateThread(thread.Get(), 1);
}

DWORD WINAPI SendFlood::Send(void* parameter) {
  const Shared& shared = *static_cast<const Shared*>(parameter);
  const HANDLE events[] = {shared.start, shared.abandon.Get()};
  // If both events are set the lower index, start, wins, and the loop's own check then stops
  // before the first send.
  if (WaitForMultipleObjects(2, events, FALSE, kStartTimeoutMs) != WAIT_OBJECT_0) return 0;
  const DWORD begun = GetTickCount();
  // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while (GetTickCount() - begun < shared.floodMs &&
         WaitForSingleObject(shared.abandon.Get(), 0) == WAIT_TIMEOUT) {
    SendMessageA(shared.target, kFloodMessage, 0, 0);
  }
  return 0;
}

bool SendFlood::Finish(DWORD ms) {
  SetEvent(shared_.abandon.Get());
  // Taken once, so ms bounds the wait for all senders together.
  const DWORD begun = GetTickCount();
  for (const win32::UniqueHandle& thread : threads_) {
    if (!thread.Valid()) continue;
    const HANDLE handle = thread.Get();
    // A sender in the middle of a send waits for this thread to take it.
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, kPumpStepMs, QS_SENDMESSAGE) !=
           WAIT_OBJECT_0) {
      if (GetTickCount() - begun >= ms) {
        ADD_FAILURE() << "a sender still runs " << ms << " ms after the flood was ended";
        return false;
      }
      MSG message;
      // Peeking delivers the pending sends; posted messages stay queued.
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
  threads_.clear();
  return true;
}

}  // namespace process_control_test
