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

const std::string k300(300, 'n');

struct CodeRow {
  const char* what;
  bool with_block;  // starts from "keep" in a 256-byte block, or from no block at all
  test_support::MemoryCall refuse;
  std::function<int(TextBuffer&)> act;
  int code;
};

TEST_F(MemoryFailureTest, RefusalsAreReportedAndChangeNothing) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<CodeRow> rows = {
      {"Reserve", true, MemoryCall::kReallocate, [](TextBuffer& b) { return b.Reserve(1000); }, kTextNoMemory},
      {"SetText", true, MemoryCall::kReallocate, [](TextBuffer& b) { return b.SetText(k300.c_str()); }, kTextNoMemory},
      {"SetFrom", true, MemoryCall::kReallocate,
       [](TextBuffer& b) { return b.SetFrom(TextBuffer(k300.c_str())); }, kTextNoMemory},
      {"AppendText", true, MemoryCall::kReallocate, [](TextBuffer& b) { return b.AppendText(k300.c_str()); }, kTextNoMemory},
      {"AppendText of itself", true, MemoryCall::kReallocate,
       [](TextBuffer& b) {
         b.SetText(std::string(200, 'k').c_str());
         const int code = b.AppendText(b.Text());
         b.SetText("keep");
         return code;
       },
       kTextNoMemory},
      {"SetJoined", true, MemoryCall::kReallocate,
       [](TextBuffer& b) { return b.SetJoined(k300.c_str(), "x"); }, kTextNoMemory},
      {"SetJoined of itself", true, MemoryCall::kReallocate,
       [](TextBuffer& b) { return b.SetJoined(b.Text(), k300.c_str()); }, kTextNoMemory},
      {"Allocate", false, MemoryCall::kAllocate, [](TextBuffer& b) { return b.Allocate(10); }, kTextNoMemory},
      {"Allocate, lock refused", false, MemoryCall::kLock, [](TextBuffer& b) { return b.Allocate(10); }, kTextNoLock},
      {"Reserve without block", false, MemoryCall::kAllocate, [](TextBuffer& b) { return b.Reserve(1); }, kTextNoMemory},
      {"SetText without block", false, MemoryCall::kAllocate, [](TextBuffer& b) { return b.SetText("x"); }, kTextNoMemory},
      {"SetText, lock refused", false, MemoryCall::kLock, [](TextBuffer& b) { return b.SetText("x"); }, kTextNoLock},
      {"AppendText, lock refused", false, MemoryCall::kLock, [](TextBuffer& b) { return b.AppendText("x"); }, kTextNoLock},
      {"SetJoined without block", false, MemoryCall::kAllocate,
       [](TextBuffer& b) { return b.SetJoined("a", "b"); }, kTextNoMemory},
      {"Resize without block", false, MemoryCall::kAllocate, [](TextBuffer& b) { return b.Resize(10); }, kTextNoMemory},
  };
  // clang-format on
  for (const CodeRow& row : rows) {
    TextBuffer b(row.with_block ? "keep" : "");
    if (row.with_block) {
      ASSERT_EQ(b.Reserve(256), 0);
    }
    const int capacity = b.Capacity();
    Refuse(row.refuse);
    EXPECT_EQ(row.act(b), row.code) << row.what;
    Allow(row.refuse);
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
    Refuse(MemoryCall::kReallocate);
    row.act(b);
    Allow(MemoryCall::kReallocate);
    EXPECT_STREQ(b.Text(), row.text) << row.what;
    EXPECT_EQ(b.Capacity(), 260) << row.what;
  }
}

TEST_F(MemoryFailureTest, ConstructorsNeverFail) {
  for (MemoryCall refuse : {MemoryCall::kAllocate, MemoryCall::kLock}) {
    TextBuffer source("abc");
    Refuse(refuse);
    TextBuffer fresh, from_text("abc"), sized(1000), copy(source);
    Allow(refuse);
    for (const TextBuffer* b : {&fresh, &from_text, &sized, &copy}) {
      EXPECT_EQ(b->Capacity(), 0);
      EXPECT_EQ(b->Text(), EmptyText);
      EXPECT_EQ(b->Length(), 0);
    }
    EXPECT_EQ(memory_.LiveBlocks(), 1) << "a block that could not be locked is freed";
    // A later operation takes the block.
    fresh.Append("later");
    EXPECT_STREQ(fresh.Text(), "later");
  }
}

TEST_F(MemoryFailureTest, DirectWritingIsRefusedWhenTheBlockCannotGrow) {
  TextBuffer b("keep");
  Refuse(MemoryCall::kReallocate);
  EXPECT_EQ(b.LockBuffer(512), nullptr);
  EXPECT_EQ(b.Fit(300), nullptr);
  EXPECT_NE(b.LockBuffer(200), nullptr) << "room the block has is handed out";
  EXPECT_NE(b.Fit(2), nullptr);
  Allow(MemoryCall::kReallocate);
  EXPECT_STREQ(b.Text(), "ke");

  TextBuffer none(static_cast<const char*>(nullptr));
  Refuse(MemoryCall::kAllocate);
  EXPECT_EQ(none.LockBuffer(1), nullptr);
  EXPECT_EQ(none.Fit(10), nullptr);
  Allow(MemoryCall::kAllocate);
  EXPECT_EQ(none.Capacity(), 0);
}

TEST_F(MemoryFailureTest, ShrinkRefusedKeepsTheLargerBlock) {
  TextBuffer b("abcdef");
  Refuse(MemoryCall::kReallocate);
  b.UnlockBuffer(3);
  EXPECT_STREQ(b.Fit(2), "ab");
  Allow(MemoryCall::kReallocate);
  EXPECT_EQ(b.Capacity(), 262);
}

TEST_F(MemoryFailureTest, LockRefusedAfterReallocationLeavesAnEmptyTextUntilTheNextReserve) {
  TextBuffer b("abc");
  Refuse(MemoryCall::kLock);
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
  Allow(MemoryCall::kLock);
  // The next reservation locks the block again, with its text.
  EXPECT_EQ(b.AppendText("d"), 0);
  EXPECT_STREQ(b.Text(), "abcd");
  EXPECT_EQ(b.Capacity(), 1064);
}

TEST_F(MemoryFailureTest, LockRefusedWhileFormattingLeavesNoUnfinishedText) {
  TextBuffer b("keep");
  Refuse(MemoryCall::kLock);
  // The estimate fits the block, the output does not: the lock after growing is refused.
  Format(b, "%.*s", -5, k300.c_str());
  EXPECT_STREQ(b.Text(), "");
  Allow(MemoryCall::kLock);
  // Locked again, whatever the first pass left in the block ends inside it.
  b.Append("x");
  EXPECT_LT(b.Length(), b.Capacity());
  EXPECT_EQ(b.CharAt(b.Length() - 1), 'x');
}

TEST_F(MemoryFailureTest, RefusedFreeIsReportedByReleaseOnly) {
  {
    TextBuffer b("abc");
    Refuse(MemoryCall::kFree);
    EXPECT_NE(b.Release(1), 0);
    EXPECT_EQ(b.Capacity(), 0) << "the buffer forgets the block all the same";
    EXPECT_EQ(b.Text(), EmptyText);
    TextBuffer destroyed("x");
  }
  Allow(MemoryCall::kFree);
  EXPECT_EQ(memory_.LiveBlocks(), 2);
  memory_.FreeLeftovers();
}

TEST_F(MemoryFailureTest, ExtractsWithoutScratchComeBackEmpty) {
  TextBuffer b("hello world");
  Refuse(MemoryCall::kAllocate);
  const std::vector<TextBuffer> results = {b.Head(3), b.Tail(3), b.Middle(1, 3),
                                           b.HeadWhileIn("hel"), b.HeadUntilAny(" ")};
  TextBuffer rest = b.SplitFirstWord();
  Allow(MemoryCall::kAllocate);
  for (const TextBuffer& r : results) {
    EXPECT_EQ(r.Capacity(), 0);
    EXPECT_STREQ(r.Text(), "");
  }
  EXPECT_STREQ(rest.Text(), "");
  EXPECT_STREQ(b.Text(), "hello") << "cut before the rest is made";
}

// Handing null back to the seam puts the system's calls in place again, whatever was there.
TEST_F(MemoryFailureTest, NullPutsTheSystemCallsBack) {
  EXPECT_EQ(test_support::CheckSeamSwitch(&text::CurrentMemoryCalls, &text::ReplaceMemoryCalls),
            &text::SystemMemoryCalls());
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
    memory_.ResetCounts();
    EXPECT_EQ(b.Reserve(row.size), kTextNoMemory) << row.what;
    EXPECT_EQ(memory_.CallsOf(MemoryCall::kAllocate), 0) << row.what;
    EXPECT_EQ(memory_.CallsOf(MemoryCall::kReallocate), 0) << row.what;
    EXPECT_EQ(b.Capacity(), capacity) << row.what;
    EXPECT_STREQ(b.Text(), row.with_block ? "keep" : "") << row.what;
  }
}

// Empty texts write nothing through a block that has lost its address; once locks are granted
// again, a text that fits the block is copied in only after the address is had again.
TEST_F(MemoryFailureTest, EmptyTextsNeedNoAddressAndOthersRelockFirst) {
  TextBuffer b("abc");
  Refuse(MemoryCall::kLock);
  EXPECT_EQ(b.Reserve(1000), kTextNoLock);
  EXPECT_EQ(b.SetJoined("", ""), 0);
  EXPECT_EQ(b.SetJoined(nullptr, nullptr), 0);
  EXPECT_EQ(b.SetText(""), 0);
  EXPECT_STREQ(b.Text(), "");
  Allow(MemoryCall::kLock);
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
  Refuse(MemoryCall::kAllocate);
  EXPECT_EQ(b.SetJoined(b.Text(), "x"), kTextNoMemory);
  EXPECT_STREQ(b.Text(), "keep");
  Format(b, "%s!", b.Text());
  EXPECT_STREQ(b.Text(), "keep");
  Allow(MemoryCall::kAllocate);
  // Made elsewhere, the text does not fit this block, which cannot grow.
  Refuse(MemoryCall::kReallocate);
  Format(b, "%s%300s", b.Text(), "x");
  Allow(MemoryCall::kReallocate);
  EXPECT_STREQ(b.Text(), "keep");
  EXPECT_EQ(b.Capacity(), capacity);
}

}  // namespace
