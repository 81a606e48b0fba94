// Entry point of TDAPI.dll. The run-time library's start-up runs before this and its clean-up
// after it (the MinGW CRT's DllMainCRTStartup wraps DllMain).
#include <windows.h>

#include "frame/frame.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  return frame::HandleLoaderReason(module, reason);
}
