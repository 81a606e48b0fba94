#include "process_control/wait_platform.h"

#include "manager_link/manager_window.h"
#include "platform_seam.h"

namespace process_control {
namespace {

// The pause of every wait. A caller that owns windows must stay reachable by messages that
// other threads send to it while it waits, as it is during the library's own sends: a manager
// that broadcasts at start-up (a DDE conversation, say) before it creates its window would
// otherwise be stuck until the start wait gives up. So the pause handles sent messages as they
// come and sleeps out the rest of its time. Posted messages are left in the caller's queue for
// its own loop.
//
// One peek delivers every sent message that is pending, those that arrive meanwhile included,
// so a pause can only end between two bursts of them: it takes no new message once its time is
// up and tells the wait when the handling ran past it.
PauseEnd SystemPause(DWORD milliseconds, HANDLE watched) {
  const DWORD start = GetTickCount();
  const DWORD objects = watched != nullptr ? 1 : 0;
  bool handling = false;
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    // Only a peek can have taken the pause past its time here.
    if (elapsed >= milliseconds) return handling ? PauseEnd::kLate : PauseEnd::kTimeUp;
    // cppcheck-suppress nullPointer ; with a count of 0 no handle array is read
    DWORD woke = MsgWaitForMultipleObjectsEx(objects, objects != 0 ? &watched : nullptr,
                                             milliseconds - elapsed, QS_SENDMESSAGE,
                                             MWMO_INPUTAVAILABLE);
    if (woke == WAIT_TIMEOUT) return PauseEnd::kTimeUp;
    if (objects != 0 && woke == WAIT_OBJECT_0) return PauseEnd::kSignalled;
    if (objects != 0 && woke == WAIT_ABANDONED_0) return PauseEnd::kAbandoned;
    elapsed = GetTickCount() - start;
    if (woke != WAIT_OBJECT_0 + objects) {
      // The wait itself failed: the pause still lasts its time.
      if (elapsed < milliseconds) Sleep(milliseconds - elapsed);
      return PauseEnd::kTimeUp;
    }
    // A message that comes as the time runs out is left for the next pause (or the caller).
    if (elapsed >= milliseconds) return PauseEnd::kTimeUp;
    // Peeking delivers the pending sent messages to their window procedures; it removes
    // nothing from the queue.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    handling = true;
  }
}

HWND SystemFindManagerWindow() { return manager_link::FindManagerWindow(); }

DWORD SystemTickCount() { return GetTickCount(); }

bool SystemExitCode(HANDLE process, DWORD* code) {
  return GetExitCodeProcess(process, code) != FALSE;
}

constexpr WaitCalls kSystemCalls = {SystemPause, SystemFindManagerWindow, SystemTickCount,
                                    SystemExitCode};

PlatformSeam<WaitCalls> g_seam(kSystemCalls);

}  // namespace

const WaitCalls& CurrentWaitCalls() { return g_seam.Current(); }

const WaitCalls& SystemWaitCalls() { return g_seam.System(); }

const WaitCalls* ReplaceWaitCalls(const WaitCalls* calls) { return g_seam.Replace(calls); }

}  // namespace process_control
