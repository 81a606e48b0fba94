// Windows and time: the window a target says is there, and a clock that only Sleep moves.
#include "shim.h"

namespace shim {
namespace {

WindowFinder g_finder = nullptr;
DWORD g_clock = 0;

}  // namespace

void SetWindowFinder(WindowFinder finder) { g_finder = finder; }

}  // namespace shim

extern "C" {

HWND FindWindowA(const char* windowClass, const char*) {
  return shim::g_finder != nullptr ? shim::g_finder(windowClass) : nullptr;
}

void Sleep(DWORD milliseconds) { shim::g_clock += milliseconds; }

DWORD GetTickCount() { return shim::g_clock; }

}  // extern "C"
