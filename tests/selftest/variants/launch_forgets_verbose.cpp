// The launch switches as the library builds them, but with the switch of TD_LAUNCH_V left out:
// a start that drops a switch the caller asked for.
#include <cstring>

#include "manager_names.h"
#include "process_control/launch_switches.h"
#include "text/text_buffer.h"

namespace {

const char* Forgotten(const char* text) {
  for (const manager_names::LaunchSwitch& entry : manager_names::kLaunchSwitches) {
    if (entry.flag == TD_LAUNCH_V && strcmp(entry.text, text) == 0) return "";
  }
  return text;
}

}  // namespace

#define AppendText(text) AppendText(Forgotten(text))
#include "process_control/launch_switches.cpp"
