// The memory calls behind every TextBuffer block: movable global memory, reached through one
// table so that tests can refuse an allocation, a re-allocation or a lock, which the system
// will not do on demand.
#pragma once

#include <windows.h>

namespace text {

struct MemoryCalls {
  HGLOBAL (*allocate)(UINT flags, SIZE_T bytes);
  HGLOBAL (*reallocate)(HGLOBAL block, SIZE_T bytes, UINT flags);
  void* (*lock)(HGLOBAL block);
  BOOL (*unlock)(HGLOBAL block);
  HGLOBAL (*free)(HGLOBAL block);  // null when the block was freed
};

// The calls in use: the system's, unless a test has replaced them.
const MemoryCalls& CurrentMemoryCalls();

// The system's own calls, for a test's table to fall back on.
const MemoryCalls& SystemMemoryCalls();

// For tests only: puts calls in place (null restores the system's) and returns the table it
// replaces.
const MemoryCalls* ReplaceMemoryCalls(const MemoryCalls* calls);

}  // namespace text
