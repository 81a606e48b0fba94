// The stand-in's main window: a top-level window of the manager's class whose procedure answers
// the request message and the transport menu commands as the options say, and reports each one.
#pragma once

#include <windows.h>

#include "event_log.h"
#include "standin_options.h"

namespace standin {

// What the window procedure answers from and reports to; must outlive the window.
struct WindowContext {
  const Options* options;
  EventLog* log;
};

// Registers the class and creates the (hidden) window; null on failure.
HWND CreateStandinWindow(HINSTANCE instance, const WindowContext* context);

}  // namespace standin
