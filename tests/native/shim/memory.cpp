// Movable global memory and the process heap. Each block is its own allocation of exactly the
// size asked, so that AddressSanitizer sees a write past it; a re-allocation always moves the
// block to a new address under a new handle, so that an address or handle kept across it shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "fail.h"
#include "shim.h"

struct HGLOBAL__ {
  unsigned char* bytes;
  SIZE_T size;
  int locks;
};

namespace shim {
namespace {

constexpr unsigned char kFresh = 0xBE;  // bytes that nobody asked to be zero

std::set<HGLOBAL>& Blocks() {
  static std::set<HGLOBAL> blocks;
  return blocks;
}

bool g_refuseHeap = false;

HGLOBAL Live(HGLOBAL block, const char* call) {
  if (Blocks().count(block) == 0) Misuse(call, "a handle that is no live block");
  return block;
}

// A new block of size bytes, its first kept bytes copied from from.
HGLOBAL NewBlock(SIZE_T size, UINT flags, const unsigned char* from, SIZE_T kept) {
  if (size > kLargestBlock) return nullptr;
  // One byte at least, so that every block has an address of its own.
  auto* bytes = static_cast<unsigned char*>(std::malloc(size != 0 ? size : 1));
  if (bytes == nullptr) return nullptr;
  if (kept != 0) std::memcpy(bytes, from, kept);
  std::memset(bytes + kept, (flags & GMEM_ZEROINIT) != 0 ? 0 : kFresh, size - kept);
  HGLOBAL block = new HGLOBAL__{bytes, size, 0};
  Blocks().insert(block);
  return block;
}

void Drop(HGLOBAL block) {
  Blocks().erase(block);
  std::free(block->bytes);
  delete block;
}

}  // namespace

void Misuse(const char* call, const char* what) {
  std::fprintf(stderr, "==native shim== %s: %s\n", call, what);
  std::abort();
}

int LiveBlocks() { return static_cast<int>(Blocks().size()); }

SIZE_T LockedBlockHolding(const void* p) {
  const auto* at = static_cast<const unsigned char*>(p);
  for (HGLOBAL block : Blocks()) {
    if (block->locks > 0 && at >= block->bytes && at < block->bytes + block->size) {
      return block->size;
    }
  }
  return 0;
}

void RefuseHeap(bool refuse) { g_refuseHeap = refuse; }

}  // namespace shim

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return shim::NewBlock(bytes, flags, nullptr, 0); }

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  shim::Live(block, "GlobalReAlloc");
  if (block->locks != 0) shim::Misuse("GlobalReAlloc", "the block is locked");
  HGLOBAL moved = shim::NewBlock(bytes, flags, block->bytes,
                                 bytes < block->size ? bytes : block->size);
  // Refused: the old block stays as it was.
  if (moved != nullptr) shim::Drop(block);
  return moved;
}

void* GlobalLock(HGLOBAL block) {
  shim::Live(block, "GlobalLock");
  ++block->locks;
  return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
  shim::Live(block, "GlobalUnlock");
  if (block->locks == 0) shim::Misuse("GlobalUnlock", "the block is not locked");
  --block->locks;
  return block->locks != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  shim::Live(block, "GlobalFree");
  if (block->locks != 0) shim::Misuse("GlobalFree", "the block is locked");
  shim::Drop(block);
  return nullptr;
}

HANDLE GetProcessHeap() { return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x48454150)); }

void* HeapAlloc(HANDLE, DWORD, SIZE_T bytes) {
  if (shim::g_refuseHeap) return nullptr;
  return std::malloc(bytes != 0 ? bytes : 1);
}

BOOL HeapFree(HANDLE, DWORD, void* block) {
  std::free(block);
  return TRUE;
}

}  // extern "C"
