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

// The registered messages of the broadcasts before the window is created and before it closes:
// registered, so that no window takes them for one of its own.
constexpr char kStartupBroadcast[] = "StandinManagerStartup";
constexpr char kCloseBroadcast[] = "StandinManagerShutdown";

// Sends the registered message of that name to every top-level window and reports "broadcast"
// once each window's thread has taken it.
void Broadcast(const char* messageName, EventLog* log);

}  // namespace standin
