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

// The CRT maps case on the whole text but would take a lead byte standing alone at its end,
// with the terminator, for one character and map on behind the text, past the block when the
// text fills it. That byte is no letter: it is out of the routine's sight for the call.
template <typename Map>
void MapCase(char* text, int length, Map map) {
  char* lone = text::EndsInLoneLead(text, length) ? text + length - 1 : nullptr;
  const char kept = lone != nullptr ? *lone : '\0';
  if (lone != nullptr) *lone = '\0';
  map(Bytes(text));
  if (lone != nullptr) *lone = kept;
}

}  // namespace

void TextBuffer::ToUpper() {
  if (IsEmpty() == 0) MapCase(text, Length(), _mbsupr);
}

void TextBuffer::ToLower() {
  if (IsEmpty() == 0) MapCase(text, Length(), _mbslwr);
}

void TextBuffer::Reverse() {
  if (IsEmpty() != 0) return;
  // A lead byte standing alone before the terminator is no character to keep: removed first,
  // so that it never ends up leading the reversed text, and so that the routine never sees it.
  const int len = Length();
  if (text::EndsInLoneLead(text, len)) text[len - 1] = '\0';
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
