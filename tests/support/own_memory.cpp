// The test program's own C++ allocations (its model's strings, the doubles' maps, GoogleTest's
// bookkeeping) from pages of its own instead of the C run-time heap. Under Wine's heap checking
// every heap call walks the whole heap it is made on; the program's own bookkeeping, many times
// the library's calls, would have most of the time go to walks of a heap that holds none of the
// library's blocks. Linked only into programs whose library code allocates nothing through
// operator new (the text class takes its blocks from global memory, in the process heap, which
// stays checked on every call).
//
// Sizes up to 64 KB come in classes of powers of two, each class with a list of its free
// blocks, carved from regions of 1 MB, which never go back to the system; larger ones are pages
// of their own, released when freed.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

constexpr size_t kHeader = 16;  // keeps the blocks 16-byte aligned, as the heap's are
constexpr int kClasses = 13;    // 16 B .. 64 KB
constexpr size_t kLargest = size_t{16} << (kClasses - 1);
constexpr size_t kRegion = size_t{1} << 20;
constexpr uint32_t kLarge = 0xFFFFFFFF;

struct FreeBlock {
  FreeBlock* next;
};

// Zero-initialised, so ready before any constructor runs: the first allocations come from the
// run-time's start-up.
SRWLOCK g_lock = SRWLOCK_INIT;
FreeBlock* g_free[kClasses];
char* g_next;
char* g_end;

int ClassOf(size_t size) {
  int c = 0;
  while ((size_t{16} << c) < size) ++c;
  return c;
}

void* Allocate(size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) {
    if (size > SIZE_MAX - kHeader) return nullptr;
    auto* p = static_cast<char*>(
        VirtualAlloc(nullptr, size + kHeader, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (p == nullptr) return nullptr;
    *reinterpret_cast<uint32_t*>(p) = kLarge;
    return p + kHeader;
  }
  const int c = ClassOf(size);
  const size_t bytes = (size_t{16} << c) + kHeader;
  AcquireSRWLockExclusive(&g_lock);
  char* p = nullptr;
  if (g_free[c] != nullptr) {
    p = reinterpret_cast<char*>(g_free[c]) - kHeader;
    g_free[c] = g_free[c]->next;
  } else {
    if (g_next == nullptr || static_cast<size_t>(g_end - g_next) < bytes) {
      g_next = static_cast<char*>(
          VirtualAlloc(nullptr, kRegion, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
      g_end = g_next != nullptr ? g_next + kRegion : nullptr;
    }
    if (g_next != nullptr) {
      p = g_next;
      g_next += bytes;
    }
  }
  ReleaseSRWLockExclusive(&g_lock);
  if (p == nullptr) return nullptr;
  *reinterpret_cast<uint32_t*>(p) = static_cast<uint32_t>(c);
  return p + kHeader;
}

void Free(void* block) {
  if (block == nullptr) return;
  char* p = static_cast<char*>(block) - kHeader;
  const uint32_t c = *reinterpret_cast<uint32_t*>(p);
  if (c == kLarge) {
    VirtualFree(p, 0, MEM_RELEASE);
    return;
  }
  auto* entry = static_cast<FreeBlock*>(block);
  AcquireSRWLockExclusive(&g_lock);
  entry->next = g_free[c];
  g_free[c] = entry;
  ReleaseSRWLockExclusive(&g_lock);
}

void* AllocateOrThrow(size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
