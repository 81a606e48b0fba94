// The rules of the platform calls that the native build stands in for, in the two ANSI code
// pages it knows (1252, single-byte, and 932, double-byte). Written once, without any platform
// header, and compiled twice: natively behind the stand-in Windows headers, and for Windows by
// the conformance test, which compares each rule with the real call under Wine.
#pragma once

#include <cstddef>

namespace platform_rules {

constexpr unsigned kWestern = 1252;
constexpr unsigned kJapanese = 932;

// IsDBCSLeadByte, _ismbblead.
bool IsLeadByte(unsigned codePage, unsigned char b);

// CharNextA: a lead byte and the byte after it (unless that is the terminator) are one
// character; on the terminator it stays.
const char* NextChar(unsigned codePage, const char* p);

// The CRT's multibyte routines (_mbsstr, _mbsnbcpy, _mbscmp, _mbsicmp, _mbsncmp, _mbsnicmp,
// _mbsupr, _mbslwr, _mbsrev) as the C run-time's multibyte code page makes them behave. The
// comparisons give the values the 32-bit run-time library gives, not only their signs.
const unsigned char* MbsStr(const unsigned char* s, const unsigned char* sub);
unsigned char* MbsNbCpy(unsigned codePage, unsigned char* dst, const unsigned char* src,
                        size_t count);
int MbsCmp(unsigned codePage, const unsigned char* a, const unsigned char* b);
int MbsICmp(unsigned codePage, const unsigned char* a, const unsigned char* b);
int MbsNCmp(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars);
int MbsNICmp(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars);
unsigned char* MbsUpr(unsigned codePage, unsigned char* s);
unsigned char* MbsLwr(unsigned codePage, unsigned char* s);
unsigned char* MbsRev(unsigned codePage, unsigned char* s);

// What _snprintf and _vsnprintf leave in a buffer of size bytes when the whole output takes
// needed bytes (negative: the formatting failed): the bytes copied, whether a terminator
// follows them, and the result.
struct Truncation {
  size_t copied;
  bool terminated;
  int result;
};
Truncation Truncate(int needed, size_t size);

// The bytes of text (a string resource in the code page) that LoadStringA copies into a buffer
// of size bytes: at most size - 1, never half of a double-byte character.
int LoadedBytes(unsigned codePage, const char* text, int size);

}  // namespace platform_rules
