// Whether the calling thread is inside TdSetAppStatus already. The waits handle the messages
// that other threads send to the caller's thread, so a window procedure of the caller can ask
// for a stop, start or restart while that thread is in the middle of one: it would launch a
// second manager beside the one being waited for, or quit the manager a second time. The mark
// is one thread-local slot, taken at the first process attach and given back at the last
// detach; the library starts no threads and takes no locks for it.
#pragma once

#include <windows.h>

namespace process_control {

// The frame calls these at the first process attach and the last detach.
void TakeCallMarkSlot();
void FreeCallMarkSlot();

// Marks the calling thread as inside TdSetAppStatus for as long as it lives, unless it was
// marked already. Without a slot (the process had none left to give) nothing is marked and no
// call counts as nested, as before the mark existed.
class AppStatusCallMark {
 public:
  AppStatusCallMark();
  ~AppStatusCallMark();
  AppStatusCallMark(const AppStatusCallMark&) = delete;
  AppStatusCallMark& operator=(const AppStatusCallMark&) = delete;

  // True when the thread was inside already: the call must do nothing.
  bool Nested() const { return nested_; }

 private:
  bool nested_ = false;
  bool marked_ = false;
};

}  // namespace process_control
