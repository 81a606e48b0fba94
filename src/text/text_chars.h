// Walking a text of the ANSI code page character by character, as CharNextA does: a lead byte
// followed by a non-zero byte is one character of two bytes; any other byte, a lead byte right
// before the terminator included, is a character of one byte.
#pragma once

#include <mbctype.h>

namespace text {

inline bool IsLeadByte(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  // No ANSI code page has a lead byte below 0x80: plain ASCII needs no call into the CRT.
  return b >= 0x80 && _ismbblead(b);
}

inline int CharBytes(const char* p) { return (IsLeadByte(p[0]) && p[1] != '\0') ? 2 : 1; }

// True when the text of length bytes ends in a lead byte standing alone before its terminator.
// The CRT's multibyte routines take that byte and the terminator for one double-byte character
// and go on behind the text, reading and, when they map case, writing: the operations that hand
// a text to them keep such a byte out of their sight.
inline bool EndsInLoneLead(const char* s, int length) {
  if (length <= 0) return false;
  const char* last = s + length - 1;
  // Most texts end in a byte that is no lead byte: no walk then.
  if (!IsLeadByte(*last)) return false;
  const char* p = s;
  while (p < last) p += CharBytes(p);
  return p == last;
}

// True when the character at p (not the terminator) stands in set, compared as whole
// characters: a double-byte character matches the same two bytes, a single byte the same byte.
inline bool SetHolds(const char* set, const char* p) {
  const int bytes = CharBytes(p);
  for (const char* q = set; *q != '\0'; q += CharBytes(q)) {
    if (q[0] == p[0] && CharBytes(q) == bytes && (bytes == 1 || q[1] == p[1])) return true;
  }
  return false;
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
