// TextBuffer comparing, in the order and with the case mapping of the CRT's multibyte routines
// for the ANSI code page: negative, 0 or positive, as the routines give it.
#include <mbstring.h>

#include <cstring>

#include "text/text_buffer.h"
#include "text/text_chars.h"

namespace {

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

bool EndsInLoneLead(const char* s) {
  return text::EndsInLoneLead(s, static_cast<int>(std::strlen(s)));
}

// Number of whole characters of s before a lead byte standing alone at its end.
size_t CharsBeforeLoneLead(const char* s) {
  size_t chars = 0;
  for (const char* p = s; *p != '\0'; p += text::CharBytes(p)) {
    if (p[1] == '\0' && text::IsLeadByte(*p)) break;
    ++chars;
  }
  return chars;
}

const char* SkipChars(const char* s, size_t chars) {
  for (; chars != 0; --chars) s += text::CharBytes(s);
  return s;
}

// The code a character is ordered by: a double-byte character by its two-byte value, any other
// by its one byte.
unsigned int CodeOf(const char* p) {
  const unsigned char* b = Bytes(p);
  return text::CharBytes(p) == 2 ? (static_cast<unsigned int>(b[0]) << 8) | b[1] : b[0];
}

// The routines take a lead byte standing alone before a terminator, with that terminator, for
// one double-byte character and read on behind the text. When a text ends in one, the
// characters that both texts hold whole are compared by the routine bounded to their number.
// If they are alike, what is left is the lone lead byte of one text or of both, and whole
// characters of at most one: the first pair decides. A lone lead byte is no letter, and it
// never has the code of a whole character, so two are alike only when they are the same byte.
int CompareTexts(const char* a, const char* b, bool ignoreCase) {
  if (!EndsInLoneLead(a) && !EndsInLoneLead(b)) {
    return ignoreCase ? _mbsicmp(Bytes(a), Bytes(b)) : _mbscmp(Bytes(a), Bytes(b));
  }
  const size_t charsA = CharsBeforeLoneLead(a);
  const size_t charsB = CharsBeforeLoneLead(b);
  const size_t both = charsA < charsB ? charsA : charsB;
  if (both != 0) {
    const int head = ignoreCase ? _mbsnicmp(Bytes(a), Bytes(b), both)
                                : _mbsncmp(Bytes(a), Bytes(b), both);
    if (head != 0) return head;
  }
  const char* p = SkipChars(a, both);
  const char* q = SkipChars(b, both);
  if (*p == '\0' || *q == '\0') return (*p != '\0') - (*q != '\0');
  const unsigned int codeP = CodeOf(p);
  const unsigned int codeQ = CodeOf(q);
  return codeP == codeQ ? 0 : (codeP < codeQ ? -1 : 1);
}

}  // namespace

int TextBuffer::CompareBuffer(const TextBuffer& other) const {
  return CompareTexts(Text(), other.Text(), false);
}

int TextBuffer::Compare(const char* s) const { return CompareTexts(Text(), s, false); }

int TextBuffer::CompareIgnoreCase(const char* s) const { return CompareTexts(Text(), s, true); }
