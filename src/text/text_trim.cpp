// TextBuffer in-place changes: case mapping, reversal, and trimming at either end. None of
// them takes or grows a block; on an empty text they write nothing.
#include <mbstring.h>

#include <cstring>

#include "text/text_buffer.h"
#include "text/text_chars.h"

namespace {

unsigned char* Bytes(char* s) { return reinterpret_cast<unsigned char*>(s); }

// When a character of the text matches, by kind of trim.
struct WhiteSpace {
  bool operator()(const char* p) const { return text::CharBytes(p) == 1 && text::IsWhiteSpace(*p); }
};
struct FirstByte {
  char c;
  bool operator()(const char* p) const { return c != '\0' && *p == c; }
};
struct SingleInSet {
  const char* set;
  bool operator()(const char* p) const {
    return text::CharBytes(p) == 1 && text::SetHoldsSingle(set, *p);
  }
};

// Cuts the run of matching characters that reaches the end, in one forward pass.
template <typename Matches>
void TrimEnd(char* text, Matches matches) {
  char* run = nullptr;
  for (char* p = text; *p != '\0'; p += text::CharBytes(p)) {
    if (!matches(p)) {
      run = nullptr;
    } else if (run == nullptr) {
      run = p;
    }
  }
  if (run != nullptr) *run = '\0';
}

// Skips the matching characters at the start and moves the rest to the front.
template <typename Matches>
void TrimStart(char* text, int len, Matches matches) {
  const char* p = text;
  while (*p != '\0' && matches(p)) p += text::CharBytes(p);
  const int skipped = static_cast<int>(p - text);
  if (skipped != 0) std::memmove(text, p, static_cast<size_t>(len - skipped) + 1);
}

}  // namespace

void TextBuffer::ToUpper() {
  if (IsEmpty() == 0) _mbsupr(Bytes(text));
}

void TextBuffer::ToLower() {
  if (IsEmpty() == 0) _mbslwr(Bytes(text));
}

void TextBuffer::Reverse() {
  if (IsEmpty() != 0) return;
  // A lead byte standing alone before the terminator is no character to keep: removed first,
  // so that it never ends up leading the reversed text.
  char* last = text;
  for (char* p = text; *p != '\0'; p += text::CharBytes(p)) last = p;
  if (text::CharBytes(last) == 1 && _ismbblead(static_cast<unsigned char>(*last))) *last = '\0';
  _mbsrev(Bytes(text));
}

void TextBuffer::TrimTrailingSpace() {
  if (IsEmpty() == 0) TrimEnd(text, WhiteSpace{});
}

void TextBuffer::TrimTrailingChar(char c) {
  if (IsEmpty() == 0) TrimEnd(text, FirstByte{c});
}

void TextBuffer::TrimTrailingAny(const char* set) {
  if (IsEmpty() == 0) TrimEnd(text, SingleInSet{set});
}

void TextBuffer::TrimLeadingAny(const char* set) {
  if (*set == '\0' || IsEmpty() != 0) return;
  TrimStart(text, Length(), SingleInSet{set});
}

void TextBuffer::TrimLeadingChar(char c) {
  if (IsEmpty() == 0) TrimStart(text, Length(), FirstByte{c});
}

void TextBuffer::TrimLeadingSpace() {
  if (IsEmpty() == 0) TrimStart(text, Length(), WhiteSpace{});
}
