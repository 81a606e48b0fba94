// TextBuffer when the memory service refuses: result codes, the text and block kept as they
// were, constructors that never fail, and direct writing that never runs past the block.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "known_names.h"
#include "seam_checks.h"
#include "text_fixture.h"

namespace {

using known::kTextNoLock;
using known::kTextNoMemory;

using MemoryFailureTest = TextTest;

enum class Refuse { kAllocate, kReallocate, kLock };

void SetRefusal(Refuse what, bool on) {
  switch (what) {
    case Refuse::kAllocate: GuardedMemory::refuse_allocate = on; break;
    case Refuse::kReallocate: GuardedMemory::refuse_reallocate = on; break;
    case Refuse::kLock: GuardedMemory::refuse_lock = on; break;
  }
}

const std::string k300(300, 'n');

struct CodeRow {
  const char* what;
  bool with_block;  // starts from "keep" in a 256-byte block, or from no block at all
  Refuse refuse;
  std::function<int(TextBuffer&)> act;
  int code;
};

TEST_F(MemoryFailureTest, RefusalsAreReportedAndChangeNothing) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<CodeRow> rows = {
      {"Reserve", true, Refuse::kReallocate, [](TextBuffer& b) { return b.Reserve(1000); }, kTextNoMemory},
      {"SetText", true, Refuse::kReallocate, [](TextBuffer& b) { return b.SetText(k300.c_str()); }, kTextNoMemory},
      {"SetFrom", true, Refuse::kReallocate,
       [](TextBuffer& b) { return b.SetFrom(TextBuffer(k300.c_str())); }, kTextNoMemory},
      {"AppendText", true, Refuse::kReallocate, [](TextBuffer& b) { return b.AppendText(k300.c_str()); }, kTextNoMemory},
      {"AppendText of itself", true, Refuse::kReallocate,
       [](TextBuffer& b) {
         b.SetText(std::string(200, 'k').c_str());
         const int code = b.AppendText(b.Text());
         b.SetText("keep");
         return code;
       },
       kTextNoMemory},
      {"SetJoined", true, Refuse::kReallocate,
       [](TextBuffer& b) { return b.SetJoined(k300.c_str(), "x"); }, kTextNoMemory},
      {"SetJoined of itself", true, Refuse::kReallocate,
       [](TextBuffer& b) { return b.SetJoined(b.Text(), k300.c_str()); }, kTextNoMemory},
      {"Allocate", false, Refuse::kAllocate, [](TextBuffer& b) { return b.Allocate(10); }, kTextNoMemory},
      {"Allocate, lock refused", false, Refuse::kLock, [](TextBuffer& b) { return b.Allocate(10); }, kTextNoLock},
      {"Reserve without block", false, Refuse::kAllocate, [](TextBuffer& b) { return b.Reserve(1); }, kTextNoMemory},
      {"SetText without block", false, Refuse::kAllocate, [](TextBuffer& b) { return b.SetText("x"); }, kTextNoMemory},
      {"SetText, lock refused", false, Refuse::kLock, [](TextBuffer& b) { return b.SetText("x"); }, kTextNoLock},
      {"AppendText, lock refused", false, Refuse::kLock, [](TextBuffer& b) { return b.AppendText("x"); }, kTextNoLock},
      {"SetJoined without block", false, Refuse::kAllocate,
       [](TextBuffer& b) { return b.SetJoined("a", "b"); }, kTextNoMemory},
      {"Resize without block", false, Refuse::kAllocate, [](TextBuffer& b) { return b.Resize(10); }, kTextNoMemory},
  };
  // clang-format on
  for (const CodeRow& row : rows) {
    TextBuffer b(row.with_block ? "keep" : "");
    if (row.with_block) {
      ASSERT_EQ(b.Reserve(256), 0);
    }
    const int capacity = b.Capacity();
    SetRefusal(row.refuse, true);
    EXPECT_EQ(row.act(b), row.code) << row.what;
    SetRefusal(row.refuse, false);
    EXPECT_EQ(b.Capacity(), capacity) << row.what;
    EXPECT_STREQ(b.Text(), row.with_block ? "keep" : "") << row.what;
  }
}

TEST_F(MemoryFailureTest, ChainingFormsDropTheCodeAndKeepTheText) {
  struct Row {
    const char* what;
    std::function<void(TextBuffer&)> act;
    const char* text;
  };
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<Row> rows = {
      {"Append", [](TextBuffer& b) { b.Append(k300.c_str()); }, "keep"},
      {"AppendBuffer", [](TextBuffer& b) { b.AppendBuffer(TextBuffer(k300.c_str())); }, "keep"},
      {"AssignText", [](TextBuffer& b) { b.AssignText(k300.c_str()); }, "keep"},
      {"Assign", [](TextBuffer& b) { b.Assign(TextBuffer(k300.c_str())); }, "keep"},
      {"FormatList", [](TextBuffer& b) { Format(b, "%s", k300.c_str()); }, "keep"},
      // The estimate (-5) fits; the output does not, and a cut text is never left.
      {"FormatList, estimate short", [](TextBuffer& b) { Format(b, "%.*s", -5, k300.c_str()); }, ""},
  };
  // clang-format on
  for (const Row& row : rows) {
    TextBuffer b("keep");
    ASSERT_EQ(b.Reserve(256), 0);
    GuardedMemory::refuse_reallocate = true;
    row.act(b);
    GuardedMemory::refuse_reallocate = false;
    EXPECT_STREQ(b.Text(), row.text) << row.what;
    EXPECT_EQ(b.Capacity(), 260) << row.what;
  }
}

TEST_F(MemoryFailureTest, ConstructorsNeverFail) {
  for (Refuse refuse : {Refuse::kAllocate, Refuse::kLock}) {
    TextBuffer source("abc");
    SetRefusal(refuse, true);
    TextBuffer fresh, from_text("abc"), sized(1000), copy(source);
    SetRefusal(refuse, false);
    for (const TextBuffer* b : {&fresh, &from_text, &sized, &copy}) {
      EXPECT_EQ(b->Capacity(), 0);
      EXPECT_EQ(b->Text(), EmptyText);
      EXPECT_EQ(b->Length(), 0);
    }
    EXPECT_EQ(GuardedMemory::LiveBlocks(), 1) << "a block that could not be locked is freed";
    // A later operation takes the block.
    fresh.Append("later");
    EXPECT_STREQ(fresh.Text(), "later");
  }
}

TEST_F(MemoryFailureTest, DirectWritingIsRefusedWhenTheBlockCannotGrow) {
  TextBuffer b("keep");
  GuardedMemory::refuse_reallocate = true;
  EXPECT_EQ(b.LockBuffer(512), nullptr);
  EXPECT_EQ(b.Fit(300), nullptr);
  EXPECT_NE(b.LockBuffer(200), nullptr) << "room the block has is handed out";
  EXPECT_NE(b.Fit(2), nullptr);
  GuardedMemory::refuse_reallocate = false;
  EXPECT_STREQ(b.Text(), "ke");

  TextBuffer none(static_cast<const char*>(nullptr));
  GuardedMemory::refuse_allocate = true;
  EXPECT_EQ(none.LockBuffer(1), nullptr);
  EXPECT_EQ(none.Fit(10), nullptr);
  GuardedMemory::refuse_allocate = false;
  EXPECT_EQ(none.Capacity(), 0);
}

TEST_F(MemoryFailureTest, ShrinkRefusedKeepsTheLargerBlock) {
  TextBuffer b("abcdef");
  GuardedMemory::refuse_reallocate = true;
  b.UnlockBuffer(3);
  EXPECT_STREQ(b.Fit(2), "ab");
  GuardedMemory::refuse_reallocate = false;
  EXPECT_EQ(b.Capacity(), 262);
}

TEST_F(MemoryFailureTest, LockRefusedAfterReallocationLeavesAnEmptyTextUntilTheNextReserve) {
  TextBuffer b("abc");
  GuardedMemory::refuse_lock = true;
  EXPECT_EQ(b.Reserve(1000), kTextNoLock);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.IsEmpty(), 1);
  EXPECT_STREQ(b.Text(), "");
  // Nothing writes through the missing address.
  EXPECT_EQ(b.LockBuffer(10), nullptr);
  EXPECT_EQ(b.SetText("x"), kTextNoLock);
  b.Append("x").AppendChar('y');
  b.Clear();
  b.TrimLeadingSpace();
  b.SetCharAt(-1, 'q');
  Format(b, "%d", 1);
  EXPECT_EQ(b.CharAt(-1), '\0');
  EXPECT_EQ(b.FindLastChar('\0'), 0);
  EXPECT_EQ(b.Head(2).Length(), 0);
  GuardedMemory::refuse_lock = false;
  // The next reservation locks the block again, with its text.
  EXPECT_EQ(b.AppendText("d"), 0);
  EXPECT_STREQ(b.Text(), "abcd");
  EXPECT_EQ(b.Capacity(), 1064);
}

TEST_F(MemoryFailureTest, LockRefusedWhileFormattingLeavesNoUnfinishedText) {
  TextBuffer b("keep");
  GuardedMemory::refuse_lock = true;
  // The estimate fits the block, the output does not: the lock after growing is refused.
  Format(b, "%.*s", -5, k300.c_str());
  EXPECT_STREQ(b.Text(), "");
  GuardedMemory::refuse_lock = false;
  // Locked again, whatever the first pass left in the block ends inside it.
  b.Append("x");
  EXPECT_LT(b.Length(), b.Capacity());
  EXPECT_EQ(b.CharAt(b.Length() - 1), 'x');
}

TEST_F(MemoryFailureTest, RefusedFreeIsReportedByReleaseOnly) {
  {
    TextBuffer b("abc");
    GuardedMemory::refuse_free = true;
    EXPECT_NE(b.Release(1), 0);
    EXPECT_EQ(b.Capacity(), 0) << "the buffer forgets the block all the same";
    EXPECT_EQ(b.Text(), EmptyText);
    TextBuffer destroyed("x");
  }
  GuardedMemory::refuse_free = false;
  EXPECT_EQ(GuardedMemory::LiveBlocks(), 2);
  GuardedMemory::FreeLeftovers();
}

TEST_F(MemoryFailureTest, ExtractsWithoutScratchComeBackEmpty) {
  TextBuffer b("hello world");
  GuardedMemory::refuse_allocate = true;
  const std::vector<TextBuffer> results = {b.Head(3), b.Tail(3), b.Middle(1, 3),
                                           b.HeadWhileIn("hel"), b.HeadUntilAny(" ")};
  TextBuffer rest = b.SplitFirstWord();
  GuardedMemory::refuse_allocate = false;
  for (const TextBuffer& r : results) {
    EXPECT_EQ(r.Capacity(), 0);
    EXPECT_STREQ(r.Text(), "");
  }
  EXPECT_STREQ(rest.Text(), "");
  EXPECT_STREQ(b.Text(), "hello") << "cut before the rest is made";
}

// Handing null back to the seam puts the system's calls in place again, whatever was there.
TEST_F(MemoryFailureTest, NullPutsTheSystemCallsBack) {
  EXPECT_EQ(test_support::CheckSeamSwitch(&text::Memory, &text::ReplaceMemoryCalls),
            &text::SystemMemory());
}

// A size beyond what a block can be is refused before the memory service is asked, so that no
// size that has run past the signed range (the size asked plus the growth room) reaches it.
TEST_F(MemoryFailureTest, SizesBeyondTheLargestBlockAreNeverAsked) {
  struct Row {
    const char* what;
    bool with_block;
    int size;
  };
  const Row rows[] = {
      {"Reserve INT_MAX with a block", true, INT_MAX},
      {"Reserve INT_MAX - 1 with a block", true, INT_MAX - 1},
      {"Reserve INT_MAX without a block", false, INT_MAX},
      {"Reserve INT_MAX - 1 without a block", false, INT_MAX - 1},
  };
  for (const Row& row : rows) {
    TextBuffer b(row.with_block ? "keep" : "");
    if (row.with_block) {
      ASSERT_EQ(b.Reserve(256), 0) << row.what;
    }
    const int capacity = b.Capacity();
    GuardedMemory::allocations = 0;
    GuardedMemory::reallocations = 0;
    EXPECT_EQ(b.Reserve(row.size), kTextNoMemory) << row.what;
    EXPECT_EQ(GuardedMemory::allocations, 0) << row.what;
    EXPECT_EQ(GuardedMemory::reallocations, 0) << row.what;
    EXPECT_EQ(b.Capacity(), capacity) << row.what;
    EXPECT_STREQ(b.Text(), row.with_block ? "keep" : "") << row.what;
  }
}

// Empty texts write nothing through a block that has lost its address; once locks are granted
// again, a text that fits the block is copied in only after the address is had again.
TEST_F(MemoryFailureTest, EmptyTextsNeedNoAddressAndOthersRelockFirst) {
  TextBuffer b("abc");
  GuardedMemory::refuse_lock = true;
  EXPECT_EQ(b.Reserve(1000), kTextNoLock);
  EXPECT_EQ(b.SetJoined("", ""), 0);
  EXPECT_EQ(b.SetJoined(nullptr, nullptr), 0);
  EXPECT_EQ(b.SetText(""), 0);
  EXPECT_STREQ(b.Text(), "");
  GuardedMemory::refuse_lock = false;
  EXPECT_EQ(b.SetText("xyz"), 0);
  EXPECT_STREQ(b.Text(), "xyz");
  EXPECT_EQ(b.Capacity(), 1064);
}

// A join or a format that reads the buffer's own text is made in a block of its own first; when
// that block is refused, the code (or the text, for the format) shows it and the text is kept.
TEST_F(MemoryFailureTest, OwnTextWorkedOnElsewhereIsKeptWhenThatBlockIsRefused) {
  TextBuffer b("keep");
  ASSERT_EQ(b.Reserve(256), 0);
  const int capacity = b.Capacity();
  GuardedMemory::refuse_allocate = true;
  EXPECT_EQ(b.SetJoined(b.Text(), "x"), kTextNoMemory);
  EXPECT_STREQ(b.Text(), "keep");
  Format(b, "%s!", b.Text());
  EXPECT_STREQ(b.Text(), "keep");
  GuardedMemory::refuse_allocate = false;
  // Made elsewhere, the text does not fit this block, which cannot grow.
  GuardedMemory::refuse_reallocate = true;
  Format(b, "%s%300s", b.Text(), "x");
  GuardedMemory::refuse_reallocate = false;
  EXPECT_STREQ(b.Text(), "keep");
  EXPECT_EQ(b.Capacity(), capacity);
}

}  // namespace
