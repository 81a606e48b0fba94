#include "process_control/wait_platform.h"

#include "manager_link/manager_window.h"
#include "platform_seam.h"

namespace process_control {
namespace {

// The pause of both waits. A caller that owns windows must stay reachable by messages that
// other threads send to it while it waits, as it is during the library's own sends: a manager
// that broadcasts at start-up (a DDE conversation, say) before it creates its window would
// otherwise be stuck until the start wait gives up. So the pause handles sent messages as they
// come and sleeps out the rest of its time. Posted messages are left in the caller's queue for
// its own loop.
void SystemPause(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return;
    // cppcheck-suppress nullPointer ; with a count of 0 no handle array is read
    DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds - elapsed, QS_SENDMESSAGE,
                                             MWMO_INPUTAVAILABLE);
    if (woke == WAIT_TIMEOUT) return;
    if (woke != WAIT_OBJECT_0) {
      // The wait itself failed: the pause still lasts its time.
      elapsed = GetTickCount() - start;
      if (elapsed < milliseconds) Sleep(milliseconds - elapsed);
      return;
    }
    // Peeking delivers every pending sent message to its window procedure; it removes nothing
    // from the queue.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

HWND SystemFindManagerWindow() { return manager_link::FindManagerWindow(); }

constexpr WaitPlatform kSystemWaitPlatform = {SystemPause, SystemFindManagerWindow};

PlatformSeam<WaitPlatform> g_seam(kSystemWaitPlatform);

}  // namespace

const WaitPlatform& ActiveWaitPlatform() { return g_seam.Current(); }

const WaitPlatform* ReplaceWaitPlatform(const WaitPlatform* platform) {
  return g_seam.Replace(platform);
}

}  // namespace process_control
