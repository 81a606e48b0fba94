// Numbers that the manager's settings hold as decimal text.
#pragma once

#include <windows.h>

namespace settings {

// The number written in the first length bytes at text, which need not be zero-terminated:
// leading white space and one sign are skipped, digits are read up to the first other character,
// the terminator or the end of the bytes. No digits give 0. The digits accumulate modulo 2^32 and
// a minus sign negates the result, as the C run-time's decimal conversion does.
DWORD NumberFromText(const char* text, DWORD length);

}  // namespace settings
