// The module whose string resources TextBuffer::LoadResourceText reads when a buffer names no
// module of its own: the library's, handed over by the frame at the first process attach.
#pragma once

#include <windows.h>

// Kept for every later load; 0 until it is set.
void SetTextResourceModule(HINSTANCE module);
HINSTANCE TextResourceModule();
