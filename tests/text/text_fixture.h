// Shared fixture of the text tests: every test runs on guarded memory and ends with no block
// overrun and no block left behind.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "memory_double.h"
#include "text/text_buffer.h"

// Guard bytes behind every block; none with TEXT_TESTS_EXACT_BLOCKS set (the heap-checking run),
// where blocks are taken at exactly the size asked so that Wine's heap checking sees a write
// past the real block.
inline SIZE_T GuardBytes() {
  constexpr SIZE_T kGuardBytes = 64;
  return GetEnvironmentVariableA("TEXT_TESTS_EXACT_BLOCKS", nullptr, 0) != 0 ? 0 : kGuardBytes;
}

class TextTest : public ::testing::Test {
 protected:
  using MemoryCall = test_support::MemoryCall;

  void TearDown() override {
    EXPECT_TRUE(memory_.GuardsIntact()) << "a write ran past a block";
    EXPECT_FALSE(memory_.Overrun()) << "a write ran past a block";
    EXPECT_EQ(memory_.LiveBlocks(), 0) << "a block was not given back";
  }

  // Every call of the kind is refused until Allow ends it.
  void Refuse(MemoryCall call) { memory_.Refuse(call, ERROR_NOT_ENOUGH_MEMORY); }
  void Allow(MemoryCall call) { memory_.Allow(call); }

  test_support::MemoryDouble memory_{GuardBytes()};
};

// Rows that need double-byte characters run only in code page 932.
#define SKIP_UNLESS_CODEPAGE_932()                                   \
  do {                                                               \
    if (GetACP() != 932) GTEST_SKIP() << "needs ANSI code page 932"; \
  } while (0)

// Gives the buffer text with the bytes of behind, and their terminator, after its terminator
// inside the block, by direct writing: an operation that reads or writes behind the text shows.
// A failure (no block, or a block that did not keep the bytes) says why; the caller asserts it
// so that its rows stop there.
inline ::testing::AssertionResult SetWithBytesBehind(TextBuffer& buffer, const char* text,
                                                     const char* behind) {
  const size_t length = std::strlen(text);
  const size_t more = std::strlen(behind);
  char* p = buffer.LockBuffer(static_cast<int>(length + more + 2));
  if (p == nullptr) {
    return ::testing::AssertionFailure()
           << "no block of " << length + more + 2 << " bytes for \"" << text << "\"";
  }
  std::memcpy(p, text, length + 1);
  std::memcpy(p + length + 1, behind, more + 1);
  buffer.UnlockBuffer(-1);
  const char* kept = buffer.Text() + length + 1;
  if (std::strcmp(kept, behind) != 0) {
    return ::testing::AssertionFailure()
           << "the block did not keep the bytes behind \"" << text << "\": \"" << kept
           << "\" instead of \"" << behind << "\"";
  }
  return ::testing::AssertionSuccess();
}

// Runs check(row, buffer) for each row on a buffer that holds row.text, with the bytes of behind
// after its terminator when behind is not null (rows have a text and a what). A buffer that
// cannot be prepared is a fatal failure that stops the rows.
template <typename Row, typename Check>
void RunRows(const std::vector<Row>& rows, const char* behind, Check check) {
  for (const Row& row : rows) {
    TextBuffer b(row.text);
    if (behind != nullptr) {
      ASSERT_TRUE(SetWithBytesBehind(b, row.text, behind)) << row.what;
    }
    check(row, b);
  }
}

inline void Format(TextBuffer& buffer, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  buffer.FormatList(format, arguments);
  va_end(arguments);
}

// What the CRT makes of a format, measured by _vscprintf: the oracle for FormatList.
inline std::string Formatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measure;
  va_copy(measure, arguments);
  const int needed = _vscprintf(format, measure);
  va_end(measure);
  std::string out;
  if (needed >= 0) {
    out.resize(static_cast<size_t>(needed) + 1);
    _vsnprintf(&out[0], out.size(), format, arguments);
    out.resize(static_cast<size_t>(needed));
  }
  va_end(arguments);
  return out;
}
