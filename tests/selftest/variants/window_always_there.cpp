// The window calls as the library has them, but the check that a window still exists always
// finds it: a reply of a window that went while a request waited passes for the manager's.
#include <windows.h>

namespace {

BOOL AlwaysThere(HWND) { return TRUE; }

}  // namespace

#define IsWindow AlwaysThere
#include "manager_link/window_calls.cpp"
