// TextBuffer searching. Results are byte offsets from the start of the text, -1 when nothing
// was found. Characters and sets are looked for with the class's own character walk: the CRT's
// _mbschr, _mbsrchr and _mbspbrk compare character codes and nothing more, and they take a lead
// byte standing alone before the terminator (of the text or of a set) for half of a double-byte
// character and read on behind it.
#include <mbstring.h>

#include "text/text_buffer.h"
#include "text/text_chars.h"

namespace {

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// First occurrence of s in text that begins on a character boundary: a match that begins on
// the trail byte of a double-byte character is passed over, whatever the routine beneath does.
int FindOnBoundary(const char* text, const char* s) {
  const char* from = text;
  const char* boundary = text;
  while (true) {
    const unsigned char* found = _mbsstr(Bytes(from), Bytes(s));
    if (found == nullptr) return -1;
    const char* at = reinterpret_cast<const char*>(found);
    while (boundary < at) boundary += text::CharBytes(boundary);
    if (boundary == at) return static_cast<int>(at - text);
    from = boundary;
  }
}

// Offset of the first (or the last) single-byte character c of text; c = 0 stands for the
// terminator. A double-byte character never matches, not even by its lead byte.
int FindSingle(const char* text, char c, bool last) {
  int found = -1;
  const char* p = text;
  for (; *p != '\0'; p += text::CharBytes(p)) {
    if (*p == c && text::CharBytes(p) == 1) {
      found = static_cast<int>(p - text);
      if (!last) return found;
    }
  }
  return c == '\0' ? static_cast<int>(p - text) : found;
}

}  // namespace

int TextBuffer::FindText(const char* s) const {
  if (s == nullptr || *s == '\0' || IsEmpty()) return -1;
  return FindOnBoundary(Text(), s);
}

int TextBuffer::FindChar(char c) const {
  if (IsEmpty()) return -1;
  return FindSingle(Text(), c, false);
}

int TextBuffer::FindBuffer(const TextBuffer& other) const {
  if (other.IsEmpty() || IsEmpty()) return -1;
  return FindOnBoundary(Text(), other.Text());
}

int TextBuffer::FindCharAgain(char c) const { return FindChar(c); }

int TextBuffer::FindBufferAgain(const TextBuffer& other) const { return FindBuffer(other); }

int TextBuffer::FindLastChar(char c) const { return FindSingle(Text(), c, true); }

int TextBuffer::FindAnyOf(const char* set) const {
  const char* start = Text();
  for (const char* p = start; *p != '\0'; p += text::CharBytes(p)) {
    if (text::SetHolds(set, p)) return static_cast<int>(p - start);
  }
  return -1;
}
