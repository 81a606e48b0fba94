#include "text/text_memory.h"

#include "platform_seam.h"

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

PlatformSeam<MemoryCalls> g_seam(kSystemCalls);

}  // namespace

const MemoryCalls& CurrentMemoryCalls() { return g_seam.Current(); }

const MemoryCalls& SystemMemoryCalls() { return g_seam.System(); }

const MemoryCalls* ReplaceMemoryCalls(const MemoryCalls* calls) { return g_seam.Replace(calls); }

}  // namespace text
