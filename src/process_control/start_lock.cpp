#include "process_control/start_lock.h"

#include <string.h>

#include "manager_names.h"
#include "process_control/wait_platform.h"

namespace process_control {
namespace {

using manager_names::kManagerWindowClass;
using manager_names::kStartLockNamespace;
using manager_names::kStartLockSuffix;

constexpr size_t kNameSize = sizeof kStartLockNamespace + sizeof kManagerWindowClass +
                             sizeof kStartLockSuffix;

}  // namespace

StartLock::~StartLock() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool StartLock::Take() {
  char name[kNameSize];
  size_t length = 0;
  const char* const parts[] = {kStartLockNamespace, kManagerWindowClass, kStartLockSuffix};
  for (const char* part : parts) {
    const size_t partLength = strlen(part);
    memcpy(name + length, part, partLength);
    length += partLength;
  }
  name[length] = '\0';
  mutex_ = CreateMutexA(nullptr, FALSE, name);
  if (mutex_ == nullptr) return true;

  // A lock that a process left behind when it ended mid-start is taken over: the window is
  // looked for again under the lock, so nothing is started twice.
  const DWORD free = WaitForSingleObject(mutex_, 0);
  if (free == WAIT_OBJECT_0 || free == WAIT_ABANDONED) {
    held_ = true;
    return true;
  }
  // Another caller is starting the manager: this one waits as a start waits for the window.
  const WaitCalls& platform = CurrentWaitCalls();
  const DWORD start = platform.tickCount();
  DWORD elapsed = 0;
  while (elapsed < manager_names::kStartWaitMs) {
    const PauseEnd end = platform.pause(manager_names::kStartWaitMs - elapsed, mutex_);
    if (end == PauseEnd::kSignalled || end == PauseEnd::kAbandoned) {
      held_ = true;
      return true;
    }
    elapsed = platform.tickCount() - start;
  }
  return false;
}

}  // namespace process_control
