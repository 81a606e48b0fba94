// The stand-in's main window: a top-level window of the manager's class whose procedure answers
// the request message and the transport menu commands as the options say, and reports each one.
#pragma once

#include <windows.h>

#include "event_log.h"
#include "standin_options.h"

namespace standin {

// Registers the class and creates the (hidden) window; null on failure. options and log must
// outlive the window.
HWND CreateStandinWindow(HINSTANCE instance, const Options* options, EventLog* log);

}  // namespace standin
