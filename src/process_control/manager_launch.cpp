// Starting the manager: its program path from the registry, the switches chosen by the caller,
// the new process, and the wait for its window.
#include "process_control/manager_launch.h"

#include "process_control/launch_switches.h"
#include "manager_path.h"
#include "process_control/manager_waits.h"
#include "tdapi.h"
#include "text/text_buffer.h"

namespace process_control {
namespace {

// Reads the manager's program path into path, as the start's read decides.
DWORD ReadPath(TextBuffer* path) {
  char* text = path->LockBuffer(kPathBufferSize);
  if (text == nullptr) return TDERR_PATH_READ;
  // Only a successful read promises a text terminated inside the buffer; what a failed one
  // left there is not measured.
  if (ReadManagerPath(text).Deciding().code != settings::kStoreOk) return TDERR_PATH_READ;
  path->UnlockBuffer(-1);
  return TD_OK;
}

}  // namespace

DWORD LaunchManager(DWORD flags) {
  TextBuffer path;
  TextBuffer switches;
  DWORD result = ReadPath(&path);
  if (result != TD_OK) return result;
  if (AppendLaunchSwitches(flags, &switches) != kTextOk) return TDERR_LAUNCH_FAILED;
  // The process-creation service may write into the command line, so it gets the buffer's own
  // block, never the shared empty text.
  char* commandLine = switches.LockBuffer(switches.Length() + 1);
  if (commandLine == nullptr) return TDERR_LAUNCH_FAILED;

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created = {};
  BOOL launched = CreateProcessA(path.Text(), commandLine, nullptr, nullptr, TRUE,
                                 NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &created);
  switches.UnlockBuffer(-1);
  if (!launched) return TDERR_LAUNCH_FAILED;
  // The process is watched while the start waits, so that a program that fails ends the wait;
  // nothing about it is kept after that: from then on the manager is its window.
  const bool started = WaitForManagerStart(created.hProcess);
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  return started ? TD_OK : TDERR_LAUNCH_FAILED;
}

}  // namespace process_control
