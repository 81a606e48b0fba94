#include "process_control/launch_switches.h"

#include "manager_names.h"
#include "text/text_buffer.h"

namespace process_control {

int AppendLaunchSwitches(DWORD flags, TextBuffer* commandLine) {
  for (const manager_names::LaunchSwitch& entry : manager_names::kLaunchSwitches) {
    if ((flags & entry.flag) == 0 || (flags & entry.unlessFlag) != 0) continue;
    // AppendText rather than Append: a switch silently left out would start a manager that
    // behaves otherwise than the caller asked.
    int code = commandLine->AppendText(entry.text);
    if (code != kTextOk) return code;
  }
  return kTextOk;
}

}  // namespace process_control
