// TextBuffer assignment and appending: copying texts and other buffers in, joining, and the
// chaining forms that return the buffer itself.
#include <cstdio>
#include <cstring>

#include "text/text_buffer.h"
#include "text/text_sizes.h"

namespace {

int TextLength(const char* s) { return s != nullptr ? static_cast<int>(std::strlen(s)) : 0; }

}  // namespace

int TextBuffer::CopyIn(const char* s, int len) {
  if (len == 0) {
    if (capacity != 0 && text != nullptr) text[0] = '\0';
    return kTextOk;
  }
  if (!Holds(len + 1)) {
    // A source inside the block always fits it, so it cannot be moved by this reservation.
    if (len > text::kLargestBlock - text::kCopySlack) return kTextNoMemory;
    const int result = Reserve(len + text::kCopySlack);
    if (result != kTextOk) return result;
  }
  // memmove: s may be a later part of this buffer's own text, moved to the front.
  std::memmove(text, s, static_cast<size_t>(len));
  text[len] = '\0';
  return kTextOk;
}

int TextBuffer::SetText(const char* s) { return CopyIn(s, TextLength(s)); }

int TextBuffer::SetFrom(const TextBuffer& other) { return CopyIn(other.Text(), other.GetLength()); }

int TextBuffer::SetFrom(TextBuffer& other) {
  return CopyIn(other.Text(), static_cast<const TextBuffer&>(other).GetLength());
}

int TextBuffer::AppendText(const char* s) {
  const int added = TextLength(s);
  if (added == 0) return kTextOk;
  if (capacity != 0 && text == nullptr) {
    // The text to append to is in the block; its address has to be had again first.
    const int relocked = Reserve(0);
    if (relocked != kTextOk) return relocked;
  }
  const int len = Length();
  if (added > text::kLargestBlock - len - text::kAppendSlack) return kTextNoMemory;
  // A source inside the block (the buffer appended to itself) is found again by its offset
  // once the reservation may have moved the block.
  const bool inside = InBlock(s);
  const int offset = inside ? static_cast<int>(s - text) : 0;
  const int result = Reserve(len + added + text::kAppendSlack);
  if (result != kTextOk) return result;
  if (inside) s = text + offset;
  std::memmove(text + len, s, static_cast<size_t>(added));
  text[len + added] = '\0';
  return kTextOk;
}

int TextBuffer::SetJoined(const char* a, const char* b) {
  const int la = TextLength(a);
  const int lb = TextLength(b);
  if (la == 0 && lb == 0) {
    if (capacity != 0 && text != nullptr) text[0] = '\0';
    return kTextOk;
  }
  if (la > text::kLargestBlock - lb - text::kAppendSlack) return kTextNoMemory;
  if (InBlock(a) || InBlock(b)) {
    // Parts of this buffer's own text: joined in a buffer of their own first, since copying
    // one part into place could overwrite the other, and the reservation may move the block.
    TextBuffer joined(static_cast<const char*>(nullptr));
    const int made = joined.SetJoined(a, b);
    if (made != kTextOk) return made;
    const int result = Reserve(la + lb + text::kAppendSlack);
    if (result != kTextOk) return result;
    std::memcpy(text, joined.Text(), static_cast<size_t>(la + lb) + 1);
    return kTextOk;
  }
  const int result = Reserve(la + lb + text::kAppendSlack);
  if (result != kTextOk) return result;
  std::memcpy(text, la != 0 ? a : b, static_cast<size_t>(la != 0 ? la : lb));
  if (la != 0 && lb != 0) std::memcpy(text + la, b, static_cast<size_t>(lb));
  text[la + lb] = '\0';
  return kTextOk;
}

TextBuffer& TextBuffer::SetChar(char ch) {
  char one[2] = {};
  _snprintf(one, sizeof one, "%c", ch);
  SetText(one);
  return *this;
}

TextBuffer& TextBuffer::Assign(const TextBuffer& other) {
  if (other.text != text) SetFrom(other);
  return *this;
}

TextBuffer& TextBuffer::AssignText(const char* s) {
  if (s == nullptr || *s == '\0') {
    Release(0);
  } else if (s != text) {
    SetText(s);
  }
  return *this;
}

TextBuffer& TextBuffer::AppendChar(char ch) {
  char one[2] = {};
  wsprintfA(one, "%c", ch);
  AppendText(one);
  return *this;
}

TextBuffer& TextBuffer::Append(const char* s) {
  if (s != nullptr && *s != '\0') AppendText(s);
  return *this;
}

TextBuffer& TextBuffer::AppendBuffer(const TextBuffer& other) {
  AppendText(other.Text());
  return *this;
}
