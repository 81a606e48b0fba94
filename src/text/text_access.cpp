// TextBuffer reading and single-character access: length, emptiness, characters by position,
// the module handle, and the plain text accessor.
#include <cstring>

#include "text/text_buffer.h"

int TextBuffer::Length() const { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

int TextBuffer::GetLength() const { return Length(); }

int TextBuffer::GetLength() { return Length(); }

int TextBuffer::IsEmpty() const { return (text == nullptr || text[0] == '\0') ? 1 : 0; }

const char* TextBuffer::Text() const { return text != nullptr ? text : EmptyText; }

namespace {

// Advances index characters of the ANSI code page; CharNextA stays on the terminator.
const char* AdvanceChars(const char* p, int index) {
  for (int i = 0; i < index; ++i) p = CharNextA(p);
  return p;
}

}  // namespace

char TextBuffer::CharAt(int index) const {
  if (index >= Length()) return '\0';
  return *AdvanceChars(Text(), index);
}

char TextBuffer::CharAt(int index) { return static_cast<const TextBuffer*>(this)->CharAt(index); }

int TextBuffer::SetCharAt(int index, char ch) {
  if (index >= Length()) return 0;
  char* at = const_cast<char*>(AdvanceChars(Text(), index));
  // Past the last character (possible with double-byte text) the terminator stays.
  if (*at != '\0') *at = ch;
  return 0;
}

HMODULE TextBuffer::GetModule() const { return module; }

void TextBuffer::SetModule(HMODULE handle) { module = handle; }

void TextBuffer::NoOp() {}
