// <mbstring.h> for the native sanitizer build: the C run-time's multibyte routines the library
// uses, following tests/native/shim/platform_rules.h in the code page the build is set to.
#pragma once

#include <cstddef>

extern "C" {
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t count);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t chars);
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t chars);
unsigned char* _mbsupr(unsigned char* s);
unsigned char* _mbslwr(unsigned char* s);
unsigned char* _mbsrev(unsigned char* s);
}
