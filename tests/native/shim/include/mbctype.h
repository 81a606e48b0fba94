// <mbctype.h> for the native sanitizer build: the lead bytes of the multibyte code page, which
// follows the ANSI code page the native build is set to (see tests/native/shim/shim.h).
#pragma once

extern "C" {
int _ismbblead(unsigned int c);
int _getmbcp();
}
