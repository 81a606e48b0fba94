// standin_manager: a stand-in for the sync manager, for the library's tests and for trying a
// program without the real manager. Started with no settings it behaves as a healthy manager
// and prints every request it receives.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/private_registry.h"
#include "event_log.h"
#include "standin_options.h"
#include "standin_window.h"

namespace {

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A window that cannot be created almost always means that there is no desktop to create it
// on: under Wine a prefix without a display whose graphics driver is not the null one, on
// Windows a session without one (a service). Say what to check, since the error alone does not.
void ExplainMissingWindow(DWORD error) {
  fprintf(stderr, "standin_manager: cannot create the window (error %lu)\n", error);
  if (RunsUnderWine()) {
    fputs(
        "standin_manager: without a display, Wine needs its null graphics driver; set it once "
        "in this prefix, end the prefix's processes, and start again:\n"
        "  wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f\n"
        "  wineserver -k\n",
        stderr);
  } else {
    fputs(
        "standin_manager: it needs a desktop: run it in a signed-in user's session, not as a "
        "service\n",
        stderr);
  }
}

LONG WINAPI EndOnFault(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

}  // namespace

int main(int argc, char** argv) {
  standin::Options options;
  std::string error;
  if (!standin::ParseOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "standin_manager: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    standin::PrintUsage(stdout);
    return 0;
  }
  if (options.names) {
    standin::PrintNames(stdout);
    return 0;
  }

  // Before anything reads or writes a setting.
  if (!options.registryRoot.empty()) {
    LONG status = private_registry::RedirectRoots(options.registryRoot);
    if (status != ERROR_SUCCESS) {
      fprintf(stderr,
              "standin_manager: cannot keep the settings under HKEY_CURRENT_USER\\%s (error %ld)\n",
              options.registryRoot.c_str(), status);
      return 2;
    }
  }

  standin::EventLog log;
  if (!log.Open(options.recordPath, options.quiet)) {
    fprintf(stderr, "standin_manager: cannot open the record %s\n", options.recordPath.c_str());
    return 2;
  }
  log.Write(std::string("cmdline [") + GetCommandLineA() + "]");

  if (options.windowDelay != 0) Sleep(options.windowDelay);
  if (options.exitBeforeWindow) {
    log.Write("exit before window");
    return static_cast<int>(options.exitCode);
  }
  if (options.crashBeforeWindow) {
    log.Write("crash before window");
    // No handler takes the fault, and no debugger is asked to (Wine would start one and keep
    // the process until it ends): the process ends with the fault's code, as it does on a
    // machine without a crash dialog.
    SetUnhandledExceptionFilter(EndOnFault);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  if (options.broadcastBeforeWindow) standin::Broadcast(standin::kStartupBroadcast, &log);
  const standin::WindowContext context = {&options, &log};
  HWND window = standin::CreateStandinWindow(GetModuleHandleA(nullptr), &context);
  if (window == nullptr) {
    ExplainMissingWindow(GetLastError());
    return 1;
  }
  log.Write("ready");
  if (options.hang) {
    // The window stays, and nothing ever takes a message off this thread's queue.
    for (;;) Sleep(INFINITE);
  }

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  log.Write("exit");
  return 0;
}
