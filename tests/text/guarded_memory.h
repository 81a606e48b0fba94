// A memory table for TextBuffer tests: every block carries guard bytes of a sentinel behind
// the size asked, checked whenever the block is re-allocated or freed, and any call can be
// refused on demand. With TEXT_TESTS_EXACT_BLOCKS set (the heap-checking run) blocks are taken
// at exactly the size asked, so that Wine's heap checking sees a write past the real block.
#pragma once

#include <windows.h>

#include <cstddef>

#include "text/text_memory.h"

class GuardedMemory {
 public:
  static constexpr unsigned char kSentinel = 0xBD;
  static constexpr SIZE_T kGuardBytes = 64;
  static SIZE_T GuardBytes();  // kGuardBytes, or 0 for exact blocks

  GuardedMemory();   // puts the table in place
  ~GuardedMemory();  // puts the system's calls back

  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  // Refusals stay in force until cleared.
  static bool refuse_allocate;
  static bool refuse_reallocate;
  static bool refuse_lock;
  static bool refuse_free;

  // The allocations and re-allocations asked of the table (refused ones included) since it was
  // put in place or the count was last set to 0.
  static int allocations;
  static int reallocations;

  // True when a guard was found overwritten since the table was put in place.
  static bool Overrun();
  // Checks the guards of every live block now.
  static bool GuardsIntact();
  static int LiveBlocks();
  // Frees every block still held (after a refused free), so that a test leaves nothing behind.
  static void FreeLeftovers();

 private:
  const text::MemoryCalls* previous_ = nullptr;  // put back when the guard goes
};
