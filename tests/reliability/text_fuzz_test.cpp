// TextBuffer driven with random operations on random texts of the ANSI code page (run in 1252
// and in 932, and under Wine's heap checking), each result compared with the text model
// (text_model.h), which the native fuzz target shares. Every block goes through the memory
// double, which also refuses allocations and locks now and then: after every operation each
// buffer's text sits in a live, locked block large enough for it, and no block is left that no
// buffer owns.
#include <windows.h>
#include <mbctype.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "memory_double.h"
#include "seeded_random.h"
#include "test_strings.h"
#include "text/text_buffer.h"
#include "text_model.h"

namespace {

using reliability::SeededRandom;
using test_support::MemoryCall;
using test_support::MemoryDouble;

// ---------------------------------------------------------------------------------------------
// Refusals of the memory double.

// Refuses allocations and re-allocations from now on (on), or no longer.
void RefuseGrowth(MemoryDouble& memory, bool on) {
  for (MemoryCall call : {MemoryCall::kAllocate, MemoryCall::kReallocate}) {
    if (on) memory.Refuse(call, ERROR_NOT_ENOUGH_MEMORY);
    else memory.Allow(call);
  }
}

// ---------------------------------------------------------------------------------------------
// Random texts: letters, white space, single high bytes, double-byte characters (in 932; pairs
// of high bytes in 1252), lead bytes standing alone, and lengths around the block sizes.

const int kBoundaryLengths[] = {0,   1,   2,   3,   15,  16,  17,  62,  63,  64,  65,
                                190, 191, 192, 193, 253, 254, 255, 256, 257, 300, 319,
                                320, 321, 510, 511, 512, 513, 575, 576, 577};

// The two ranges are the lead bytes of code page 932. In 1252 the same values are ordinary single
// bytes.
char LeadByte(SeededRandom& r) {
  return static_cast<char>(r.Percent(50) ? r.Between(0x81, 0x9F) : r.Between(0xE0, 0xFC));
}

// maxLength bounds only the last of the three cases: the others can return up to 8 or up to 577
// bytes even for a maximum of 4, so a caller with a hard limit must cut the text itself. No zero
// byte is ever produced, so size() equals strlen of the text.
std::string RandomText(SeededRandom& r, int maxLength = 700) {
  int length;
  switch (r.Below(3)) {
    case 0: length = r.Between(0, 8); break;
    case 1: length = r.Pick(kBoundaryLengths); break;
    default: length = r.Between(0, maxLength); break;
  }
  std::string s;
  while (static_cast<int>(s.size()) < length) {
    // Bands out of 100: 45 plain, 12 white, 15 single high bytes, 23 pairs and 5 lone lead bytes.
    uint32_t kind = r.Below(100);
    if (kind < 45) {
      static const char kPlain[] = "abcXYZ019-_\\/.:%";
      // sizeof counts the literal's terminator; without the - 1 a zero byte could get into the
      // text.
      s += kPlain[r.Below(sizeof kPlain - 1)];
    } else if (kind < 57) {
      static const char kWhite[] = " \t\r\n\v\f";
      s += kWhite[r.Below(sizeof kWhite - 1)];
    } else if (kind < 72) {
      s += static_cast<char>(r.Between(0xA1, 0xDF));
    } else if (kind < 95) {
      s += LeadByte(r);
      // Trail bytes start at 0x40 and so overlap letters, the backslash and '|'. A search that
      // goes byte by byte would find these inside a pair.
      int trail = r.Between(0x40, 0xFC);
      // 0x7F is no trail byte in 932.
      if (trail == 0x7F) trail = 0x80;
      s += static_cast<char>(trail);
    } else {
      s += LeadByte(r);  // followed by whatever comes next, the terminator included
    }
  }
  // A pair can overshoot by one byte: at length 15 with 14 bytes filled it makes 16, and the cut
  // leaves its lead byte alone at the end.
  if (static_cast<int>(s.size()) > length) s.resize(length);
  return s;
}

// ---------------------------------------------------------------------------------------------
// The run: the text model with its choices from a seeded generator, and the string resources of
// this program (test_strings.rc), whose texts are the same in both code pages.

class SeededChoices : public test_support::TextChoices {
 public:
  explicit SeededChoices(uint64_t seed) : random_(seed) {}
  bool Empty() override { return false; }
  unsigned Below(unsigned n) override { return random_.Below(n); }
  int Between(int lo, int hi) override { return random_.Between(lo, hi); }
  bool Flag() override { return random_.Percent(50); }
  DWORD Word() override { return static_cast<DWORD>(random_.Next()); }
  char LeadByte() override { return ::LeadByte(random_); }
  std::string Text(int largest) override { return RandomText(random_, largest); }

 private:
  SeededRandom random_;
};

// The digits again and again, as the string table holds them.
std::string Digits(size_t length) {
  std::string s;
  while (s.size() < length) s += static_cast<char>('0' + s.size() % 10);
  return s;
}

constexpr SIZE_T kGuardBytes = 8;

test_support::TextStrings ProgramStrings() {
  test_support::TextStrings strings;
  strings.module = GetModuleHandleA(nullptr);
  strings.first = kString10;
  strings.texts = {{kString10, Digits(10)},
                   {kString254, Digits(254)},
                   {kString255, Digits(255)},
                   {kString600, Digits(600)}};
  return strings;
}

// The code page the run was meant for (set by the test registration), so that a missing locale
// cannot make the 932 run a second 1252 run.
void ExpectCodePage() {
  const char* expected = getenv("TDAPI_EXPECT_ACP");
  printf("[ codepage ] ANSI %u, multibyte %d\n", GetACP(), _getmbcp());
  if (expected != nullptr) {
    // Both are checked because the model uses both: Advance goes by the system's ANSI code page
    // through IsDBCSLeadByte, and CharLen by the run-time library's multibyte page. Without the
    // variable they are only printed.
    EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
    EXPECT_EQ(_getmbcp(), atoi(expected));
  }
}

TEST(TextFuzz, RandomOperationsMatchTheModelAndLeaveNoBlockBehind) {
  ExpectCodePage();
  // Fewer under heap checking, where every allocation is traced.
  const char* steps = getenv("TDAPI_FUZZ_STEPS");
  const int kSteps = steps != nullptr ? atoi(steps) : 30000;
  // Guard bytes behind every block, so that a write past the size asked shows where the
  // system's block has room for it.
  MemoryDouble memory(kGuardBytes);
  SeededChoices choices(reliability::FuzzSeed("text operations", 0x7E47B0FF));
  test_support::TextModel model(choices, memory, ProgramStrings());
  int done = model.Run(kSteps);
  printf(
      "[ cases    ] %d random operations on %d buffers in code page %u (%d allocations refused)\n",
      done, test_support::TextModel::kPool, GetACP(), memory.RefusedCalls());
  EXPECT_EQ(done, kSteps);
  EXPECT_EQ(model.Counts().size(), test_support::TextModel::kOperations)
      << "an operation was never drawn";
  EXPECT_EQ(memory.LiveBlocks(), 0) << memory.LiveBlocks() << " blocks left behind";
  EXPECT_FALSE(memory.Overrun()) << "a block was written past its size";
}

// Refused locks too, on top of refused allocations: the model no longer says what the text
// is, but no operation may crash, write past a block or lose one.
TEST(TextFuzz, RefusedLocksAndAllocationsNeverCrashOrLeak) {
  MemoryDouble memory;
  SeededRandom random(reliability::FuzzSeed("text with refused locks", 0x10C4ED));
  int operations = 0;
  for (int round = 0; round < 400; ++round) {
    TextBuffer a, b(RandomText(random).c_str()), c(random.Between(0, 600));
    for (int k = 0; k < 20; ++k, ++operations) {
      RefuseGrowth(memory, random.Percent(20));
      if (random.Percent(20)) memory.Refuse(MemoryCall::kLock, ERROR_NOT_ENOUGH_MEMORY);
      std::string s = RandomText(random);
      switch (random.Below(10)) {
        case 0: a.SetText(s.c_str()); break;
        case 1: a.AppendText(s.c_str()); break;
        case 2: b.Assign(a); break;
        case 3: b.Append(b.Text()); break;
        case 4: {
          int n = random.Between(1, 900);
          char* p = c.LockBuffer(n);
          if (p != nullptr) {
            EXPECT_GE(c.Capacity(), n);
            memset(p, 'x', static_cast<size_t>(n - 1));
            p[n - 1] = '\0';
          }
          c.UnlockBuffer(-1);
          break;
        }
        case 5: c.Fit(random.Between(-1, 700)); break;
        case 6: {
          TextBuffer t(a.Middle(0, random.Between(-1, 300)));
          b.AppendBuffer(t);
          break;
        }
        case 7: {
          TextBuffer t(c.SplitFirstWord());
          a.Assign(t);
          break;
        }
        case 8: test_support::Format(b, "%s%s", s.c_str(), a.Text()); break;
        default: a.Release(random.Between(0, 1)); break;
      }
      memory.AllowAll();
      for (TextBuffer* t : {&a, &b, &c}) {
        ASSERT_NE(t->Text(), nullptr);
        ASSERT_EQ(static_cast<int>(strlen(t->Text())), t->Length());
        if (t->Capacity() != 0 && t->Text() != EmptyText) {
          ASSERT_LT(t->Length(), t->Capacity());
        }
      }
      ASSERT_EQ(EmptyText[0], '\0');
    }
  }
  printf("[ cases    ] %d operations with locks and allocations refused (%d refusals)\n",
         operations, memory.RefusedCalls());
  EXPECT_EQ(memory.LiveBlocks(), 0) << memory.LiveBlocks() << " blocks left behind";
}

}  // namespace
