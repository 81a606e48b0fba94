// A caller with a window of its own, as a desktop program has, and threads that send messages
// to it while the caller's thread is inside the library.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

#include "common/win32_holders.h"

namespace process_control_test {

// A top-level window of the calling thread. Counts the messages that other threads send to it
// and hands each to the test's handler, on the window's thread.
class CallerWindow {
 public:
  using Handler = std::function<void(UINT message)>;

  explicit CallerWindow(Handler onSent = nullptr);
  ~CallerWindow();
  CallerWindow(const CallerWindow&) = delete;
  CallerWindow& operator=(const CallerWindow&) = delete;

  HWND Get() const { return window_; }
  int SentToIt() const { return sent_; }
  void ResetCount() { sent_ = 0; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handler onSent_;
  int sent_ = 0;
  HWND window_ = nullptr;
};

// Threads that each send messages to a window with SendMessage, one after the other, for a
// while from the moment an event is set. Their sends wait for the window's thread to take them.
class SendFlood {
 public:
  SendFlood(HWND target, int senders, DWORD floodMs, HANDLE start);
  // Ends the senders as Finish does; those that still run then are terminated.
  ~SendFlood();
  SendFlood(const SendFlood&) = delete;
  SendFlood& operator=(const SendFlood&) = delete;

  // Ends the flood, then takes the messages still sent to this thread's windows until every
  // sender has ended. False (a test failure) when they have not within ms.
  bool Finish(DWORD ms);

 private:
  struct Shared {
    HWND target;
    DWORD floodMs;
    HANDLE start;
    win32::UniqueHandle abandon;  // manual-reset: the senders end at once
  };
  static DWORD WINAPI Send(void* shared);

  Shared shared_;
  std::deque<win32::UniqueHandle> threads_;
};

}  // namespace process_control_test
