// TextBuffer comparing and searching, through the CRT's multibyte routines for the ANSI code
// page. Results are byte offsets from the start of the text, -1 when nothing was found.
#include <mbstring.h>

#include "text/text_buffer.h"
#include "text/text_chars.h"

namespace {

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

int OffsetIn(const char* text, const unsigned char* found) {
  return found != nullptr ? static_cast<int>(reinterpret_cast<const char*>(found) - text) : -1;
}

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

}  // namespace

int TextBuffer::CompareBuffer(const TextBuffer& other) const {
  return _mbscmp(Bytes(Text()), Bytes(other.Text()));
}

int TextBuffer::Compare(const char* s) const { return _mbscmp(Bytes(Text()), Bytes(s)); }

int TextBuffer::CompareIgnoreCase(const char* s) const {
  return _mbsicmp(Bytes(Text()), Bytes(s));
}

int TextBuffer::FindText(const char* s) const {
  if (s == nullptr || *s == '\0' || IsEmpty()) return -1;
  return FindOnBoundary(Text(), s);
}

int TextBuffer::FindChar(char c) const {
  if (IsEmpty()) return -1;
  return OffsetIn(Text(), _mbschr(Bytes(Text()), static_cast<unsigned char>(c)));
}

int TextBuffer::FindBuffer(const TextBuffer& other) const {
  if (other.IsEmpty() || IsEmpty()) return -1;
  return FindOnBoundary(Text(), other.Text());
}

int TextBuffer::FindCharAgain(char c) const { return FindChar(c); }

int TextBuffer::FindBufferAgain(const TextBuffer& other) const { return FindBuffer(other); }

int TextBuffer::FindLastChar(char c) const {
  return OffsetIn(Text(), _mbsrchr(Bytes(Text()), static_cast<unsigned char>(c)));
}

int TextBuffer::FindAnyOf(const char* set) const {
  return OffsetIn(Text(), _mbspbrk(Bytes(Text()), Bytes(set)));
}
