// One start at a time among the processes of the desktop session: the look for the manager's
// window, the launch and the start wait run while the lock is held, so that two callers that
// start at the same time leave one manager.
#pragma once

#include <windows.h>

namespace process_control {

class StartLock {
 public:
  StartLock() = default;
  // Releases the lock if it holds it.
  ~StartLock();
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

  // Waits until this thread holds the session's start lock, for as long as a start waits for the
  // window and handling the messages sent to the thread meanwhile. A lock that a process left
  // behind when it ended is taken over. False when the time ran out. When the session's lock
  // cannot be had at all (its name taken by an object of another kind), true without the lock:
  // the start goes on by itself.
  bool Take();

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

}  // namespace process_control
