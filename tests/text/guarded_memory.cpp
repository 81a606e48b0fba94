/*
 * Routes a buffer's global-memory calls through wrappers that count, refuse and check them.
 * Constructing the object clears the flags and counts and installs the table; destroying it frees
 * what is left and restores the previous table. In between, a map from handle to asked size tells
 * each check where the guard starts. The state is static, so it is shared by all instances.
 */
#include "guarded_memory.h"

#include <cstring>
#include <map>

#include "text/text_memory.h"

bool GuardedMemory::refuse_allocate = false;
bool GuardedMemory::refuse_reallocate = false;
int GuardedMemory::allocations = 0;
int GuardedMemory::reallocations = 0;
bool GuardedMemory::refuse_lock = false;
bool GuardedMemory::refuse_free = false;

namespace {

std::map<HGLOBAL, SIZE_T>& Asked() {
  static std::map<HGLOBAL, SIZE_T> asked;
  return asked;
}
bool g_overrun = false;

void SetGuard(HGLOBAL block, SIZE_T asked) {
  if (GuardedMemory::GuardBytes() == 0) return;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  std::memset(p + asked, GuardedMemory::kSentinel, GuardedMemory::kGuardBytes);
  GlobalUnlock(block);
}

// A damaged guard also sets g_overrun, which stays set until the next construction, so damage
// found during a free can still be reported afterwards.
bool GuardIntact(HGLOBAL block, SIZE_T asked) {
  if (GuardedMemory::GuardBytes() == 0) return true;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  bool intact = true;
  for (SIZE_T i = 0; i < GuardedMemory::kGuardBytes; ++i) {
    if (p[asked + i] != GuardedMemory::kSentinel) intact = false;
  }
  GlobalUnlock(block);
  if (!intact) g_overrun = true;
  return intact;
}

HGLOBAL Allocate(UINT flags, SIZE_T bytes) {
  ++GuardedMemory::allocations;
  if (GuardedMemory::refuse_allocate) return nullptr;
  HGLOBAL block = GlobalAlloc(flags, bytes + GuardedMemory::GuardBytes());
  if (block == nullptr) return nullptr;
  SetGuard(block, bytes);
  Asked()[block] = bytes;
  return block;
}

HGLOBAL Reallocate(HGLOBAL block, SIZE_T bytes, UINT flags) {
  ++GuardedMemory::reallocations;
  if (GuardedMemory::refuse_reallocate) return nullptr;
  // The old guard is checked first because the re-allocation may move or cut it. If that fails,
  // the block and its map entry stay valid.
  const SIZE_T old = Asked()[block];
  GuardIntact(block, old);
  HGLOBAL moved = GlobalReAlloc(block, bytes + GuardedMemory::GuardBytes(), flags);
  if (moved == nullptr) return nullptr;
  Asked().erase(block);
  // Growing from 10 to 100 bytes with a 64-byte guard clears bytes 10 to 99, of which 10 to 73
  // held the sentinel.
  if ((flags & GMEM_ZEROINIT) != 0 && bytes > old) {
    // The old guard lies inside the grown part, which the caller takes as zero-filled.
    auto* p = static_cast<unsigned char*>(GlobalLock(moved));
    std::memset(p + old, 0, bytes - old);
    GlobalUnlock(moved);
  }
  SetGuard(moved, bytes);
  Asked()[moved] = bytes;
  return moved;
}

void* Lock(HGLOBAL block) { return GuardedMemory::refuse_lock ? nullptr : GlobalLock(block); }

BOOL Unlock(HGLOBAL block) { return GlobalUnlock(block); }

HGLOBAL Free(HGLOBAL block) {
  // Returning the handle is how GlobalFree reports failure; the block stays in the map for
  // FreeLeftovers.
  if (GuardedMemory::refuse_free) return block;
  GuardIntact(block, Asked()[block]);
  Asked().erase(block);
  return GlobalFree(block);
}

constexpr text::MemoryCalls kGuardedCalls = {&Allocate, &Reallocate, &Lock, &Unlock, &Free};

}  // namespace

GuardedMemory::GuardedMemory() {
  refuse_allocate = refuse_reallocate = refuse_lock = refuse_free = false;
  allocations = reallocations = 0;
  g_overrun = false;
  previous_ = text::ReplaceMemoryCalls(&kGuardedCalls);
}

GuardedMemory::~GuardedMemory() {
  FreeLeftovers();
  text::ReplaceMemoryCalls(previous_);
}

SIZE_T GuardedMemory::GuardBytes() {
  // With no buffer, the call returns the size needed including the terminator, so even an empty
  // value counts as set. The result is kept so that all blocks share one layout.
  static const SIZE_T bytes = GetEnvironmentVariableA("TEXT_TESTS_EXACT_BLOCKS", nullptr, 0) != 0
                                  ? 0
                                  : kGuardBytes;
  return bytes;
}

bool GuardedMemory::Overrun() { return g_overrun; }

bool GuardedMemory::GuardsIntact() {
  bool intact = true;
  // GuardIntact stands left of && so that every block is checked even after a failure.
  for (const auto& entry : Asked()) intact = GuardIntact(entry.first, entry.second) && intact;
  return intact;
}

int GuardedMemory::LiveBlocks() { return static_cast<int>(Asked().size()); }

void GuardedMemory::FreeLeftovers() {
  for (const auto& entry : Asked()) {
    while (GlobalUnlock(entry.first)) {
    }
    GlobalFree(entry.first);
  }
  Asked().clear();
}
