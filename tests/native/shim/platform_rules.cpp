#include "platform_rules.h"

#include <cstring>
#include <vector>

namespace platform_rules {
namespace {

bool DoubleByte(unsigned codePage) { return codePage == kJapanese; }

// The code of the character at p: a lead byte with the byte after it (whatever that is, as the
// routines take it), any other byte alone.
unsigned NextCode(unsigned codePage, const unsigned char* p) {
  return IsLeadByte(codePage, p[0]) ? (unsigned{p[0]} << 8) | p[1] : p[0];
}

unsigned CodeBytes(unsigned code) { return code > 0xFF ? 2 : 1; }

// Case of the letters: ASCII in both code pages, and in 932 the full-width Latin, Greek and
// Cyrillic letters of rows 0x82 to 0x84. The run-time library also changes characters of the
// extension rows 0x87, 0xED, 0xEE and 0xFA to 0xFC (through their Unicode duplicates); those
// stay as they are here, and the conformance test leaves them out.
unsigned Upper(unsigned codePage, unsigned c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (!DoubleByte(codePage) || c <= 0xFF) return c;
  if (c >= 0x8281 && c <= 0x829A) return c - 0x21;
  if (c >= 0x83BF && c <= 0x83D6) return c - 0x20;
  if (c >= 0x8470 && c <= 0x8491 && c != 0x847F) return c - (c < 0x847F ? 0x30 : 0x31);
  return c;
}

unsigned Lower(unsigned codePage, unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (!DoubleByte(codePage) || c <= 0xFF) return c;
  if (c >= 0x8260 && c <= 0x8279) return c + 0x21;
  if (c >= 0x839F && c <= 0x83B6) return c + 0x20;
  if (c >= 0x8440 && c <= 0x8460) return c + (c < 0x844F ? 0x30 : 0x31);
  return c;
}

// The double-byte comparison: character by character, by code, -1, 0 or 1; at most chars
// characters (0: no bound).
int CompareCodes(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars,
                 bool bounded, bool foldCase) {
  if (bounded && chars == 0) return 0;
  for (;;) {
    if (*a == 0) return *b != 0 ? -1 : 0;
    if (*b == 0) return 1;
    unsigned ca = NextCode(codePage, a);
    unsigned cb = NextCode(codePage, b);
    if (foldCase) {
      ca = Lower(codePage, ca);
      cb = Lower(codePage, cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    a += CodeBytes(ca);
    b += CodeBytes(ca);
    if (bounded && --chars == 0) return 0;
  }
}

// The single-byte comparisons of the run-time library, each as it gives its result: the whole
// texts by unsigned bytes, -1, 0 or 1; a bounded number of bytes by the difference of the
// unsigned bytes; without regard to case by the difference of the bytes as signed characters,
// ASCII letters folded to lower case.
int CompareBytes(const unsigned char* a, const unsigned char* b, size_t chars, bool bounded,
                 bool foldCase) {
  if (bounded && chars == 0) return 0;
  for (;;) {
    int ca = foldCase ? static_cast<signed char>(*a) : *a;
    int cb = foldCase ? static_cast<signed char>(*b) : *b;
    if (foldCase) {
      if (ca >= 'A' && ca <= 'Z') ca += 0x20;
      if (cb >= 'A' && cb <= 'Z') cb += 0x20;
    }
    if (ca != cb || ca == 0) {
      if (foldCase || bounded) return ca - cb;
      return ca == cb ? 0 : (ca < cb ? -1 : 1);
    }
    ++a;
    ++b;
    if (bounded && --chars == 0) return 0;
  }
}

int Compare(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars,
            bool bounded, bool foldCase) {
  if (DoubleByte(codePage)) return CompareCodes(codePage, a, b, chars, bounded, foldCase);
  return CompareBytes(a, b, chars, bounded, foldCase);
}

template <typename Map>
unsigned char* MapCase(unsigned codePage, unsigned char* s, Map map) {
  for (unsigned char* p = s; *p != 0; ++p) {
    unsigned c = map(codePage, NextCode(codePage, p));
    if (c > 0xFF) {
      *p++ = static_cast<unsigned char>(c >> 8);
      c &= 0xFF;
    }
    *p = static_cast<unsigned char>(c);
  }
  return s;
}

}  // namespace

bool IsLeadByte(unsigned codePage, unsigned char b) {
  return DoubleByte(codePage) && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

const char* NextChar(unsigned codePage, const char* p) {
  if (*p == '\0') return p;
  return (IsLeadByte(codePage, static_cast<unsigned char>(p[0])) && p[1] != '\0') ? p + 2 : p + 1;
}

const unsigned char* MbsStr(const unsigned char* s, const unsigned char* sub) {
  return reinterpret_cast<const unsigned char*>(
      std::strstr(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(sub)));
}

unsigned char* MbsNbCpy(unsigned codePage, unsigned char* dst, const unsigned char* src,
                        size_t count) {
  unsigned char* out = dst;
  if (DoubleByte(codePage)) {
    // A lead byte that would be the last byte copied is taken back.
    bool lead = false;
    while (*src != 0 && count != 0) {
      lead = !lead && IsLeadByte(codePage, *src);
      --count;
      *out++ = *src++;
    }
    if (lead) out[-1] = 0;
  } else {
    while (count != 0) {
      --count;
      if ((*out++ = *src++) == 0) break;
    }
  }
  while (count-- != 0) *out++ = 0;
  return dst;
}

int MbsCmp(unsigned codePage, const unsigned char* a, const unsigned char* b) {
  return Compare(codePage, a, b, 0, false, false);
}

int MbsICmp(unsigned codePage, const unsigned char* a, const unsigned char* b) {
  return Compare(codePage, a, b, 0, false, true);
}

int MbsNCmp(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars) {
  return Compare(codePage, a, b, chars, true, false);
}

int MbsNICmp(unsigned codePage, const unsigned char* a, const unsigned char* b, size_t chars) {
  return Compare(codePage, a, b, chars, true, true);
}

unsigned char* MbsUpr(unsigned codePage, unsigned char* s) { return MapCase(codePage, s, Upper); }

unsigned char* MbsLwr(unsigned codePage, unsigned char* s) { return MapCase(codePage, s, Lower); }

unsigned char* MbsRev(unsigned codePage, unsigned char* s) {
  std::vector<unsigned> codes;
  for (const unsigned char* p = s; *p != 0;) {
    // A lead byte before the terminator ends the text: it is no character.
    if (IsLeadByte(codePage, *p) && p[1] == 0) break;
    codes.push_back(NextCode(codePage, p));
    p += CodeBytes(codes.back());
  }
  unsigned char* out = s;
  for (size_t i = codes.size(); i-- != 0;) {
    if (codes[i] > 0xFF) *out++ = static_cast<unsigned char>(codes[i] >> 8);
    *out++ = static_cast<unsigned char>(codes[i]);
  }
  return s;
}

Truncation Truncate(int needed, size_t size) {
  if (needed < 0) return {0, false, -1};
  const size_t whole = static_cast<size_t>(needed);
  if (whole < size) return {whole, true, needed};
  return {size, false, whole == size ? needed : -1};
}

int LoadedBytes(unsigned codePage, const char* text, int size) {
  int taken = 0;
  for (const char* p = text; *p != '\0';) {
    const char* next = NextChar(codePage, p);
    const int bytes = static_cast<int>(next - p);
    if (taken + bytes > size - 1) break;
    taken += bytes;
    p = next;
  }
  return taken;
}

}  // namespace platform_rules
