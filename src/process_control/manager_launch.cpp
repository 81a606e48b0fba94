// Starting the manager: its program path from the registry, the switches chosen by the caller,
// the new process, and the wait for its window.
#include "process_control/manager_launch.h"

#include "process_control/launch_switches.h"
#include "manager_names.h"
#include "manager_path.h"
#include "process_control/manager_waits.h"
#include "tdapi.h"
#include "text/text_buffer.h"

namespace process_control {
namespace {

// The longest command line: every switch, and the terminator.
constexpr int SwitchesLength() {
  int length = 0;
  for (const manager_names::LaunchSwitch& launchSwitch : manager_names::kLaunchSwitches) {
    for (const char* c = launchSwitch.text; *c != '\0'; ++c) ++length;
  }
  return length;
}
constexpr int kCommandLineSize = SwitchesLength() + 1;

// Reads the manager's program path, as wide text, into the block of path, and points *text at
// it. The path's buffer stays locked until it goes: its block holds wide text, which the text
// class does not measure.
DWORD ReadPath(TextBuffer* path, const wchar_t** text) {
  char* block = path->LockBuffer(kPathBufferSize * static_cast<int>(sizeof(wchar_t)));
  if (block == nullptr) return TDERR_PATH_READ;
  // A block of movable memory is aligned for any type.
  wchar_t* wide = reinterpret_cast<wchar_t*>(block);
  // Only a successful read promises a text terminated inside the buffer; what a failed one
  // left there is not measured.
  if (ReadManagerPath(wide).Deciding().code != settings::kStoreOk) return TDERR_PATH_READ;
  *text = wide;
  return TD_OK;
}

}  // namespace

DWORD LaunchManager(DWORD flags) {
  TextBuffer path;
  TextBuffer switches;
  const wchar_t* program = nullptr;
  DWORD result = ReadPath(&path, &program);
  if (result != TD_OK) return result;
  if (AppendLaunchSwitches(flags, &switches) != kTextOk) return TDERR_LAUNCH_FAILED;
  // The process-creation service may write into the command line, so it gets a buffer of its
  // own, never the shared empty text: the switches' own block, which must exist even when it
  // holds none, copied as wide text. The switches are ASCII.
  const char* switchText = switches.LockBuffer(switches.Length() + 1);
  if (switchText == nullptr) return TDERR_LAUNCH_FAILED;
  wchar_t commandLine[kCommandLineSize] = {};
  int copied = 0;
  for (; copied < kCommandLineSize - 1 && switchText[copied] != '\0'; ++copied) {
    commandLine[copied] = static_cast<wchar_t>(static_cast<unsigned char>(switchText[copied]));
  }
  const bool whole = switchText[copied] == '\0';
  switches.UnlockBuffer(-1);
  if (!whole) return TDERR_LAUNCH_FAILED;

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created = {};
  BOOL launched = CreateProcessW(program, commandLine, nullptr, nullptr, TRUE,
                                 NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &created);
  if (!launched) return TDERR_LAUNCH_FAILED;
  // The process is watched while the start waits, so that a program that fails ends the wait;
  // nothing about it is kept after that: from then on the manager is its window.
  const bool started = WaitForManagerStart(created.hProcess);
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  return started ? TD_OK : TDERR_LAUNCH_FAILED;
}

}  // namespace process_control
