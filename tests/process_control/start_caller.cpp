// start_caller: a process of the start race tests, beside the test program.
//
//   start_caller start RELEASE READY  counts READY (a semaphore) up by one, waits for RELEASE (a
//                                     manual-reset event), starts the manager through TDAPI.dll
//                                     and exits with the result
//   start_caller hold READY die       takes the library's start lock, sets READY (an event) and
//                                     ends holding it
//   start_caller hold READY MS        the same, but gives the lock back after MS ms and ends
//
// Exit codes other than a result: 2 for a bad command line, 3 when a named object is missing or
// the release or the lock is not had within two minutes.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "known_names.h"
#include "tdapi.h"

namespace {

constexpr DWORD kBoundMs = 120000;

int Start(const char* release, const char* ready) {
  HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
  HANDLE readyCount = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, ready);
  if (releaseEvent == nullptr || readyCount == nullptr) return 3;
  ReleaseSemaphore(readyCount, 1, nullptr);
  if (WaitForSingleObject(releaseEvent, kBoundMs) != WAIT_OBJECT_0) return 3;
  return static_cast<int>(TdSetAppStatus(TD_APP_START, 0));
}

int Hold(const char* ready, const char* how) {
  HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
  HANDLE lock = CreateMutexA(nullptr, FALSE, known::kStartLock);
  if (readyEvent == nullptr || lock == nullptr) return 3;
  DWORD taken = WaitForSingleObject(lock, kBoundMs);
  if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) return 3;
  SetEvent(readyEvent);
  // Ending with the lock held leaves it abandoned.
  if (strcmp(how, "die") == 0) ExitProcess(0);
  Sleep(static_cast<DWORD>(strtoul(how, nullptr, 10)));
  ReleaseMutex(lock);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "start") == 0) return Start(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3]);
  return 2;
}
