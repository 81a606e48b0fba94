#include "process_control/launch_switches.h"

#include "tdapi.h"
#include "text/text_buffer.h"

namespace process_control {
namespace {

struct LaunchSwitch {
  DWORD flag;
  DWORD unlessFlag;  // a flag that takes this switch's place when both are set
  const char* text;
};

// In the order the manager expects them: " -c" before " -ic".
constexpr LaunchSwitch kLaunchSwitches[] = {
    {TD_LAUNCH_D, 0, " -d"},   {TD_LAUNCH_R, TD_LAUNCH_D, " -r"}, {TD_LAUNCH_V, 0, " -v"},
    {TD_LAUNCH_L1, 0, " -l1"}, {TD_LAUNCH_L2, 0, " -l2"},         {TD_LAUNCH_C, 0, " -c"},
    {TD_LAUNCH_IC, 0, " -ic"},
};

}  // namespace

int AppendLaunchSwitches(DWORD flags, TextBuffer* commandLine) {
  for (const LaunchSwitch& entry : kLaunchSwitches) {
    if ((flags & entry.flag) == 0 || (flags & entry.unlessFlag) != 0) continue;
    // AppendText rather than Append: a switch silently left out would start a manager that
    // behaves otherwise than the caller asked.
    int code = commandLine->AppendText(entry.text);
    if (code != kTextOk) return code;
  }
  return kTextOk;
}

}  // namespace process_control
