// The text class's memory calls as a test sees them: every call goes on to the system and is
// counted, and the blocks it hands out are tracked until they are freed, with the size asked for
// each, the address its last lock gave and how many locks it holds. A refused call does nothing,
// leaves its error as the last error and fails as the system's call does (null; FALSE for an
// unlock; the block itself for a free), which the system will not do on demand.
//
// With guard bytes, every block carries that many bytes of a sentinel behind the size asked,
// checked whenever the block is re-allocated or freed, so that a write past the size asked
// shows even where the system's block has room for it. The guard is written through one lock of
// the block's own when it is allocated or re-allocated, and read later where that lock found it:
// a movable block moves only when it is re-allocated, and a lock and an unlock of the double's
// own for every check would be two more walks of the whole heap each under Wine's heap
// checking, which walks it on every call (the library's own calls still walk it each time).
#pragma once

#include <windows.h>

#include <map>

#include "seam_double.h"
#include "text/text_memory.h"

namespace test_support {

enum class MemoryCall { kAllocate, kReallocate, kLock, kUnlock, kFree };

class MemoryDouble : public SeamDouble<MemoryDouble, text::MemoryCalls, MemoryCall, DWORD> {
 public:
  static constexpr unsigned char kSentinel = 0xBD;

  explicit MemoryDouble(SIZE_T guardBytes = 0);
  // Frees the blocks still live (a failed test's, or those whose free was refused), so that the
  // next case starts clean.
  ~MemoryDouble();

  struct Block {
    SIZE_T asked = 0;
    void* address = nullptr;  // what the last lock gave; null until then, and after a re-allocation
    int locks = 0;
    unsigned char* guard = nullptr;  // the guard bytes, where the double's own lock found them
  };

  // Blocks allocated and not yet freed.
  int LiveBlocks() const { return static_cast<int>(live_.size()); }
  // The live block whose last lock gave address; null when there is none.
  const Block* BlockAt(const void* address) const;

  // True when a guard was found overwritten since the double went in place.
  bool Overrun() const { return overrun_; }
  // Checks the guards of every live block now.
  bool GuardsIntact();
  // Frees every live block now.
  void FreeLeftovers();

 private:
  static HGLOBAL Allocate(UINT flags, SIZE_T bytes);
  static HGLOBAL Reallocate(HGLOBAL block, SIZE_T bytes, UINT flags);
  static void* Lock(HGLOBAL block);
  static BOOL Unlock(HGLOBAL block);
  static HGLOBAL Free(HGLOBAL block);

  // Writes the guard of a block allocated or re-allocated with asked bytes, after zeroing
  // [zeroFrom, asked) (nothing when zeroFrom >= asked), and gives where it lies.
  unsigned char* SetGuard(HGLOBAL block, SIZE_T asked, SIZE_T zeroFrom);
  bool GuardIntact(const Block& block);

  static const text::MemoryCalls kCalls;

  SIZE_T guardBytes_;
  bool overrun_ = false;
  std::map<HGLOBAL, Block> live_;
};

}  // namespace test_support
