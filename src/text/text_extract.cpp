// TextBuffer extracting: head, tail, middle, spans and the rest after the first word, each
// returned as a new buffer made as a copy of a scratch buffer.
#include <mbstring.h>

#include <cstring>

#include "text/text_buffer.h"
#include "text/text_chars.h"

namespace {

TextBuffer NoText() { return TextBuffer(static_cast<const char*>(nullptr)); }

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// count bytes from source, never splitting a double-byte character, as a new buffer.
TextBuffer CopyWhole(const char* source, int count) {
  TextBuffer scratch(count + 2);
  char* out = scratch.LockBuffer(count + 1);
  if (out == nullptr) return NoText();
  _mbsnbcpy(reinterpret_cast<unsigned char*>(out), Bytes(source), static_cast<size_t>(count));
  out[count] = '\0';
  return TextBuffer(scratch);
}

// Bytes of the leading run of characters of text that stand in set (or, with in false, that do
// not). The class walks both itself: the CRT's _mbsspn and _mbscspn compare character codes and
// nothing more, and they take a lead byte at the end of the set, with its terminator, for one
// character and read on behind the set.
int Span(const char* text, const char* set, bool in) {
  const char* p = text;
  while (*p != '\0' && text::SetHolds(set, p) == in) p += text::CharBytes(p);
  return static_cast<int>(p - text);
}

}  // namespace

TextBuffer TextBuffer::Middle(int start, int count) const {
  const int len = GetLength();
  // Outside the text, or a count that means nothing: an empty extract, nothing read.
  if (start < 0 || start > len || count < -1) return NoText();
  if (count == -1 || count > len - start) count = len - start;
  if (count == 0) return NoText();
  return CopyWhole(Text() + start, count);
}

TextBuffer TextBuffer::Head(int count) const {
  const int len = Length();
  if (len == 0 || count <= 0) return NoText();
  if (count > len) count = len;
  return CopyWhole(Text(), count);
}

TextBuffer TextBuffer::Tail(int count) const {
  const int len = Length();
  if (len == 0 || count <= 0) return NoText();
  const int start = count >= len ? 0 : len - count;
  const int taken = len - start;
  TextBuffer scratch(taken + 2);
  char* out = scratch.LockBuffer(taken + 1);
  if (out == nullptr) return NoText();
  std::memcpy(out, Text() + start, static_cast<size_t>(taken) + 1);
  return TextBuffer(scratch);
}

TextBuffer TextBuffer::HeadWhileIn(const char* set) const { return Head(Span(Text(), set, true)); }

TextBuffer TextBuffer::HeadUntilAny(const char* set) const {
  return Head(Span(Text(), set, false));
}

TextBuffer TextBuffer::SplitFirstWord() {
  if (IsEmpty() != 0 || text::IsWhiteSpace(*text)) return NoText();
  const char* p = text;
  while (*p != '\0' && !(text::CharBytes(p) == 1 && text::IsWhiteSpace(*p)))
    p += text::CharBytes(p);
  const int word = static_cast<int>(p - text);
  TextBuffer rest(p);
  rest.TrimLeadingSpace();
  Fit(word);
  return TextBuffer(rest);
}
