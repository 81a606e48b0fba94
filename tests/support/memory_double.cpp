#include "memory_double.h"

#include <cstring>

namespace test_support {

const text::MemoryCalls MemoryDouble::kCalls = {&Allocate, &Reallocate, &Lock, &Unlock, &Free};

MemoryDouble::MemoryDouble(SIZE_T guardBytes)
    : SeamDouble(text::ReplaceMemoryCalls, kCalls), guardBytes_(guardBytes) {}

MemoryDouble::~MemoryDouble() { FreeLeftovers(); }

// The result points into live_, so it holds only until that block is re-allocated or freed. An
// unlock leaves the address recorded.
const MemoryDouble::Block* MemoryDouble::BlockAt(const void* address) const {
  for (const auto& entry : live_) {
    if (entry.second.address == address) return &entry.second;
  }
  return nullptr;
}

// The guards are written through the system's own calls, so that they neither count nor meet a
// refusal.
unsigned char* MemoryDouble::SetGuard(HGLOBAL block, SIZE_T asked, SIZE_T zeroFrom) {
  if (guardBytes_ == 0) return nullptr;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  if (p == nullptr) return nullptr;
  if (zeroFrom < asked) std::memset(p + zeroFrom, 0, asked - zeroFrom);
  std::memset(p + asked, kSentinel, guardBytes_);
  GlobalUnlock(block);
  return p + asked;
}

bool MemoryDouble::GuardIntact(const Block& block) {
  if (block.guard == nullptr) return true;
  bool intact = true;
  for (SIZE_T i = 0; i < guardBytes_; ++i) {
    if (block.guard[i] != kSentinel) intact = false;
  }
  if (!intact) overrun_ = true;
  return intact;
}

bool MemoryDouble::GuardsIntact() {
  bool intact = true;
  for (const auto& entry : live_) intact = GuardIntact(entry.second) && intact;
  return intact;
}

void MemoryDouble::FreeLeftovers() {
  for (const auto& entry : live_) {
    // GlobalUnlock returns nonzero while locks remain: a movable block locked three times leaves
    // the loop at the third call.
    while (GlobalUnlock(entry.first)) {
    }
    GlobalFree(entry.first);
  }
  live_.clear();
}

HGLOBAL MemoryDouble::Allocate(UINT flags, SIZE_T bytes) {
  MemoryDouble& self = Active();
  if (self.RefusedLeavingLastError(MemoryCall::kAllocate)) return nullptr;
  HGLOBAL block = self.Below().allocate(flags, bytes + self.guardBytes_);
  if (block == nullptr) return nullptr;
  Block& now = self.live_[block];
  now.asked = bytes;
  now.guard = self.SetGuard(block, bytes, bytes);
  return block;
}

HGLOBAL MemoryDouble::Reallocate(HGLOBAL block, SIZE_T bytes, UINT flags) {
  MemoryDouble& self = Active();
  if (self.RefusedLeavingLastError(MemoryCall::kReallocate)) return nullptr;
  auto found = self.live_.find(block);
  const bool tracked = found != self.live_.end();
  const Block old = tracked ? found->second : Block();
  if (tracked) self.GuardIntact(old);
  HGLOBAL moved = self.Below().reallocate(block, bytes + self.guardBytes_, flags);
  if (moved == nullptr) return nullptr;
  // The old guard lies inside a grown part, which the caller takes as zero-filled when asked.
  const bool zeroGrown = tracked && (flags & GMEM_ZEROINIT) != 0 && bytes > old.asked;
  unsigned char* guard = self.SetGuard(moved, bytes, zeroGrown ? old.asked : bytes);
  self.live_.erase(block);
  // Even where the handle stays, a movable block's memory may have moved: its address is had
  // again by the next lock.
  Block& now = self.live_[moved];
  now.asked = bytes;
  now.locks = old.locks;
  now.guard = guard;
  return moved;
}

void* MemoryDouble::Lock(HGLOBAL block) {
  MemoryDouble& self = Active();
  if (self.RefusedLeavingLastError(MemoryCall::kLock)) return nullptr;
  void* address = self.Below().lock(block);
  auto found = self.live_.find(block);
  if (address != nullptr && found != self.live_.end()) {
    found->second.address = address;
    ++found->second.locks;
  }
  return address;
}

BOOL MemoryDouble::Unlock(HGLOBAL block) {
  MemoryDouble& self = Active();
  if (self.RefusedLeavingLastError(MemoryCall::kUnlock)) return FALSE;
  auto found = self.live_.find(block);
  if (found != self.live_.end() && found->second.locks > 0) --found->second.locks;
  return self.Below().unlock(block);
}

HGLOBAL MemoryDouble::Free(HGLOBAL block) {
  MemoryDouble& self = Active();
  if (self.RefusedLeavingLastError(MemoryCall::kFree)) return block;
  auto found = self.live_.find(block);
  if (found != self.live_.end()) self.GuardIntact(found->second);
  HGLOBAL left = self.Below().free(block);
  if (left == nullptr) self.live_.erase(block);
  return left;
}

}  // namespace test_support
