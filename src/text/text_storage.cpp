// TextBuffer storage: construction, destruction and the life of the block (taking, growing,
// shrinking, giving back) and the hand-out of the block for direct writing.
#include <cstdint>
#include <cstring>

#include "text/text_buffer.h"
#include "text/text_memory.h"
#include "text/text_sizes.h"

using text::CurrentMemoryCalls;

// In read-only storage: a stray write through a buffer without a block faults instead of
// changing the text every such buffer shows.
extern const char EmptyText[1] = {'\0'};

namespace {

char* EmptyTextPointer() { return const_cast<char*>(EmptyText); }

constexpr UINT kGrowFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT kShrinkFlags = GMEM_MOVEABLE;

}  // namespace

TextBuffer::TextBuffer() : capacity(0), text(EmptyTextPointer()), memory(nullptr), module(nullptr) {
  Reserve(text::kFirstBlock);
}

TextBuffer::TextBuffer(const TextBuffer& other)
    : capacity(0), text(EmptyTextPointer()), memory(nullptr), module(nullptr) {
  SetFrom(other);
}

TextBuffer::TextBuffer(const char* s)
    : capacity(0), text(EmptyTextPointer()), memory(nullptr), module(nullptr) {
  SetText(s);
}

TextBuffer::TextBuffer(int size)
    : capacity(0), text(EmptyTextPointer()), memory(nullptr), module(nullptr) {
  Allocate(size);
}

TextBuffer::~TextBuffer() {
  if (capacity != 0) GiveBack();
}

bool TextBuffer::GiveBack() {
  if (text != nullptr) CurrentMemoryCalls().unlock(memory);
  const bool freed = CurrentMemoryCalls().free(memory) == nullptr;
  memory = nullptr;
  text = EmptyTextPointer();
  capacity = 0;
  return freed;
}

void TextBuffer::KeepTerminator() {
  // A text longer than a shrunk block, or one left unfinished when the block lost its address,
  // is cut so that its terminator lies inside the block.
  if (std::memchr(text, '\0', static_cast<size_t>(capacity)) == nullptr) text[capacity - 1] = '\0';
}

bool TextBuffer::InBlock(const char* p) const {
  if (capacity == 0 || text == nullptr || p == nullptr) return false;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(text);
  return at >= begin && at - begin < static_cast<std::uintptr_t>(capacity);
}

int TextBuffer::Reserve(int n) {
  if (capacity != 0 && text == nullptr) {
    // An earlier lock was refused after a re-allocation; the block is ours but has no address.
    text = static_cast<char*>(CurrentMemoryCalls().lock(memory));
    if (text == nullptr) return kTextNoLock;
    KeepTerminator();
  }
  if (capacity >= n) return kTextOk;
  if (capacity == 0) return Allocate(n);
  if (n > text::kLargestBlock - text::kGrowthSlack) return kTextNoMemory;

  return Reallocate(n + text::kGrowthSlack, kGrowFlags);
}

int TextBuffer::Reallocate(int size, UINT flags) {
  if (text != nullptr) CurrentMemoryCalls().unlock(memory);
  HGLOBAL moved = CurrentMemoryCalls().reallocate(memory, static_cast<SIZE_T>(size), flags);
  int result = kTextNoMemory;
  if (moved != nullptr) {
    memory = moved;
    capacity = size;
    result = kTextOk;
  }
  text = static_cast<char*>(CurrentMemoryCalls().lock(memory));
  if (text == nullptr && result == kTextOk) result = kTextNoLock;
  return result;
}

int TextBuffer::Allocate(int n) {
  if (n > text::kLargestBlock) return kTextNoMemory;
  const int size = n > text::kSmallestBlock ? n : text::kSmallestBlock;
  HGLOBAL block = CurrentMemoryCalls().allocate(kGrowFlags, static_cast<SIZE_T>(size));
  if (block == nullptr) return kTextNoMemory;
  char* address = static_cast<char*>(CurrentMemoryCalls().lock(block));
  if (address == nullptr) {
    CurrentMemoryCalls().free(block);
    return kTextNoLock;
  }
  // Called on a buffer that holds a block, the new one replaces it rather than leaking it.
  if (capacity != 0) GiveBack();
  memory = block;
  text = address;
  capacity = size;
  return kTextOk;
}

int TextBuffer::Resize(int n) {
  // A block of no bytes would have no room for the terminator, and capacity 0 means no block.
  if (capacity == 0 || n < 1) return kTextNoMemory;
  const int result = Reallocate(n, kShrinkFlags);
  if (text != nullptr) KeepTerminator();
  return result;
}

int TextBuffer::Release(int flag) {
  if (flag == 0) {
    if (capacity != 0 && text != nullptr) std::memset(text, 0, static_cast<size_t>(capacity));
    return 0;
  }
  if (capacity == 0) return 0;
  return GiveBack() ? 0 : 1;
}

int TextBuffer::Clear() { return Release(0); }

char* TextBuffer::LockBuffer(int n) {
  if (n > 0) {
    Reserve(n);
    if (!Holds(n)) return nullptr;
  }
  return text;
}

void TextBuffer::UnlockBuffer(int n) {
  const int len = Length();
  if (len + text::kSpareRoomKept < capacity) Resize(len + text::kSpareRoomKept);
  if (n != -1 && n < len) SetCharAt(n, '\0');
}

char* TextBuffer::Fit(int n) {
  if (n < -1) n = -1;
  const int len = Length();
  if (len == 0) {
    Reserve(n);
    if (n > 0 && !Holds(n)) return nullptr;
    if (capacity != 0 && text != nullptr) text[0] = '\0';
    return text;
  }
  if (n == -1) {
    if (len + text::kSpareRoomKept < capacity) Resize(len + text::kSpareRoomKept);
    return text;
  }
  if (n > capacity) {
    Reserve(n);
    return Holds(n) ? text : nullptr;
  }
  if (n + text::kSpareRoomKept < capacity) Resize(n + text::kSpareRoomKept);
  if (text == nullptr) return nullptr;
  if (n < capacity) text[n] = '\0';
  return text;
}
