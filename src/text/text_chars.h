// Walking a text of the ANSI code page character by character, as the CRT's multibyte routines
// see it: a lead byte followed by a non-zero byte is one character of two bytes; any other
// byte, a lead byte right before the terminator included, is a character of one byte.
#pragma once

#include <mbctype.h>

namespace text {

inline int CharBytes(const char* p) {
  const unsigned char b = static_cast<unsigned char>(p[0]);
  // No ANSI code page has a lead byte below 0x80: plain ASCII needs no call into the CRT.
  return (b >= 0x80 && _ismbblead(b) && p[1] != '\0') ? 2 : 1;
}

// White space is exactly tab, line feed, vertical tab, form feed, carriage return and space,
// whatever the locale says.
inline bool IsWhiteSpace(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// True when the single-byte character c stands in set as a character of its own (a double-byte
// character of set never matches).
inline bool SetHoldsSingle(const char* set, char c) {
  for (const char* q = set; *q != '\0'; q += CharBytes(q)) {
    if (CharBytes(q) == 1 && *q == c) return true;
  }
  return false;
}

}  // namespace text
