#include "text/text_memory.h"

namespace text {
namespace {

// Small wrappers, so that the table below is constant-initialised rather than filled from the
// import table at start-up.
HGLOBAL SystemAllocate(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HGLOBAL SystemReallocate(HGLOBAL block, SIZE_T bytes, UINT flags) {
  return GlobalReAlloc(block, bytes, flags);
}
void* SystemLock(HGLOBAL block) { return GlobalLock(block); }
BOOL SystemUnlock(HGLOBAL block) { return GlobalUnlock(block); }
HGLOBAL SystemFree(HGLOBAL block) { return GlobalFree(block); }

constexpr MemoryCalls kSystemCalls = {
    &SystemAllocate, &SystemReallocate, &SystemLock, &SystemUnlock, &SystemFree,
};

const MemoryCalls* g_calls = &kSystemCalls;

}  // namespace

const MemoryCalls& Memory() { return *g_calls; }

const MemoryCalls& SystemMemory() { return kSystemCalls; }

const MemoryCalls* ReplaceMemoryCalls(const MemoryCalls* calls) {
  const MemoryCalls* previous = g_calls;
  g_calls = calls != nullptr ? calls : &kSystemCalls;
  return previous;
}

}  // namespace text
