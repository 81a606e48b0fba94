// TextBuffer comparing, in the order and with the case mapping of the CRT's multibyte routines
// for the ANSI code page. Their results are passed on unchanged: negative, 0 or positive.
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

// The code the routines compare a character by: one byte, or a double-byte character by its
// two-byte value; a lone lead byte is a character of one byte and no letter.
unsigned int CodeOf(const char* p, bool ignoreCase) {
  const unsigned char* b = Bytes(p);
  const unsigned int code = text::CharBytes(p) == 2 ? (b[0] << 8) | b[1] : b[0];
  return ignoreCase ? _mbctolower(code) : code;
}

// The routines take a lead byte standing alone before a terminator, with that terminator, for
// one double-byte character and read on behind the text. When a text ends in one, the
// characters that both texts hold whole are compared by the routine bounded to their number,
// and what is left (the lone lead bytes, and whole characters of at most one of the texts)
// character by character here, as the routine would have done.
int CompareTexts(const char* a, const char* b, bool ignoreCase) {
  if (!EndsInLoneLead(a) && !EndsInLoneLead(b)) {
    return ignoreCase ? _mbsicmp(Bytes(a), Bytes(b)) : _mbscmp(Bytes(a), Bytes(b));
  }
  const size_t charsA = CharsBeforeLoneLead(a);
  const size_t charsB = CharsBeforeLoneLead(b);
  const size_t both = charsA < charsB ? charsA : charsB;
  if (both != 0) {
    const int head = ignoreCase ? _mbsnicmp(Bytes(a), Bytes(b), both) : _mbsncmp(Bytes(a), Bytes(b), both);
    if (head != 0) return head;
  }
  const char* p = SkipChars(a, both);
  const char* q = SkipChars(b, both);
  while (true) {
    if (*p == '\0') return *q != '\0' ? -1 : 0;
    if (*q == '\0') return 1;
    const unsigned int codeP = CodeOf(p, ignoreCase);
    const unsigned int codeQ = CodeOf(q, ignoreCase);
    if (codeP != codeQ) return codeP < codeQ ? -1 : 1;
    p += text::CharBytes(p);
    q += text::CharBytes(q);
  }
}

}  // namespace

int TextBuffer::CompareBuffer(const TextBuffer& other) const {
  return CompareTexts(Text(), other.Text(), false);
}

int TextBuffer::Compare(const char* s) const { return CompareTexts(Text(), s, false); }

int TextBuffer::CompareIgnoreCase(const char* s) const { return CompareTexts(Text(), s, true); }
