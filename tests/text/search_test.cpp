// TextBuffer comparing and searching: offsets in bytes, -1 for not found, matches only on
// character boundaries.
#include <functional>
#include <vector>

#include "text_fixture.h"

namespace {

using SearchTest = TextTest;

// One expected search result. The text goes into a buffer, find runs one operation on it, and the
// number that comes back must equal offset; what only labels a failure. The tables below differ in
// the bytes they use, and Check runs each of them the same way, so a new case is a new row and
// needs no new code.
struct FindRow {
  const char* text;
  const char* what;
  // Takes the buffer as const, so a row can call only const operations and cannot change the text
  // it searches.
  std::function<int(const TextBuffer&)> find;
  // A byte offset from the start of the text, -1 for not found, or the sign of a comparison in the
  // Compare rows.
  int offset;
};

// Reduces a comparison result to -1, 0 or 1, so that the rows fix the order of two texts and not
// the size of the number returned. For 7 it gives 1 - 0 = 1, for -3 it gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// Looking for '\0' gives the length, 11 for "hello world", but on an empty text FindChar gives -1
// and FindLastChar gives 0. The FindCharAgain row gives -2 when its first call is wrong, which
// keeps that apart from a plain not found. The 0xB1 literal is written in two pieces because a hex
// escape would otherwise take the following b as one more digit.
const std::vector<FindRow>& SingleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<FindRow> rows = {
      {"hello world", "FindText o", [](const TextBuffer& b) { return b.FindText("o"); }, 4},
      {"hello world", "FindText world", [](const TextBuffer& b) { return b.FindText("world"); }, 6},
      {"hello world", "FindText absent", [](const TextBuffer& b) { return b.FindText("xyz"); }, -1},
      {"hello world", "FindText empty", [](const TextBuffer& b) { return b.FindText(""); }, -1},
      {"hello world", "FindText null", [](const TextBuffer& b) { return b.FindText(nullptr); }, -1},
      {"", "FindText on empty", [](const TextBuffer& b) { return b.FindText("a"); }, -1},
      {"hello world", "FindBuffer", [](const TextBuffer& b) { return b.FindBuffer(TextBuffer("lo w")); }, 3},
      {"hello world", "FindBuffer empty",
       [](const TextBuffer& b) { return b.FindBuffer(TextBuffer(static_cast<const char*>(nullptr))); }, -1},
      {"", "FindBuffer on empty", [](const TextBuffer& b) { return b.FindBuffer(TextBuffer("a")); }, -1},
      {"hello world", "FindBufferAgain", [](const TextBuffer& b) { return b.FindBufferAgain(TextBuffer("o")); }, 4},
      {"hello world", "FindChar l", [](const TextBuffer& b) { return b.FindChar('l'); }, 2},
      {"hello world", "FindChar 0", [](const TextBuffer& b) { return b.FindChar('\0'); }, 11},
      {"", "FindChar 0 on empty", [](const TextBuffer& b) { return b.FindChar('\0'); }, -1},
      {"hello world", "FindCharAgain twice",
       [](const TextBuffer& b) { return b.FindCharAgain('w') == 6 ? b.FindCharAgain('w') : -2; }, 6},
      {"a\xB1" "b\xB1", "FindChar 0xB1", [](const TextBuffer& b) { return b.FindChar('\xB1'); }, 1},
      {"hello world", "FindLastChar l", [](const TextBuffer& b) { return b.FindLastChar('l'); }, 9},
      {"hello world", "FindLastChar 0", [](const TextBuffer& b) { return b.FindLastChar('\0'); }, 11},
      {"", "FindLastChar 0 on empty", [](const TextBuffer& b) { return b.FindLastChar('\0'); }, 0},
      {"", "FindLastChar on empty", [](const TextBuffer& b) { return b.FindLastChar('a'); }, -1},
      {"hello world", "FindAnyOf", [](const TextBuffer& b) { return b.FindAnyOf("wr"); }, 6},
      {"hello world", "FindAnyOf empty set", [](const TextBuffer& b) { return b.FindAnyOf(""); }, -1},
      {"", "FindAnyOf on empty", [](const TextBuffer& b) { return b.FindAnyOf("a"); }, -1},
      {"abc", "Compare equal", [](const TextBuffer& b) { return Sign(b.Compare("abc")); }, 0},
      {"abc", "Compare before", [](const TextBuffer& b) { return Sign(b.Compare("abd")); }, -1},
      {"abc", "Compare after", [](const TextBuffer& b) { return Sign(b.Compare("ab")); }, 1},
      {"abc", "Compare case", [](const TextBuffer& b) { return Sign(b.Compare("ABC")); }, 1},
      {"abc", "CompareIgnoreCase", [](const TextBuffer& b) { return Sign(b.CompareIgnoreCase("ABC")); }, 0},
      {"abc", "CompareIgnoreCase before", [](const TextBuffer& b) { return Sign(b.CompareIgnoreCase("ABD")); }, -1},
      {"abc", "CompareBuffer", [](const TextBuffer& b) { return Sign(b.CompareBuffer(TextBuffer("abc"))); }, 0},
      {"", "Compare empty with empty", [](const TextBuffer& b) { return Sign(b.Compare("")); }, 0},
  };
  // clang-format on
  return rows;
}

// "\x82\xA0" is one character; its trail byte and a byte pair across two characters never match.
const std::vector<FindRow>& DoubleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<FindRow> rows = {
      {"\x82\xA0\x82\xA0", "FindText across characters",
       [](const TextBuffer& b) { return b.FindText("\xA0\x82"); }, -1},
      {"\x82\xA0" "a\xA0", "FindText trail byte", [](const TextBuffer& b) { return b.FindText("\xA0"); }, 3},
      {"x\x82\xA2", "FindText character", [](const TextBuffer& b) { return b.FindText("\x82\xA2"); }, 1},
      {"\x82\x61" "a", "FindChar trail that looks like a letter",
       [](const TextBuffer& b) { return b.FindChar('a'); }, 2},
      {"\x82\x61" "a", "FindLastChar", [](const TextBuffer& b) { return b.FindLastChar('\x61'); }, 2},
      {"\x82\x61", "FindLastChar trail only", [](const TextBuffer& b) { return b.FindLastChar('\x61'); }, -1},
      {"\x82\xA0", "FindChar lead", [](const TextBuffer& b) { return b.FindChar('\x82'); }, -1},
      {"\x82\x61" "a", "FindAnyOf", [](const TextBuffer& b) { return b.FindAnyOf("a"); }, 2},
      {"a\x82\xA2", "FindAnyOf double-byte", [](const TextBuffer& b) { return b.FindAnyOf("\x82\xA2"); }, 1},
      {"\x82\xA0", "Compare by two-byte value",
       [](const TextBuffer& b) { return Sign(b.Compare("\x82\xA2")); }, -1},
  };
  // clang-format on
  return rows;
}

// A lead byte standing alone before the terminator is a character of one byte, and the search
// or comparison ends there: the block holds "xQ" behind each text, and the argument texts hold
// "yR" behind theirs, which nothing may find or compare.
const std::vector<FindRow>& LoneLeadRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<FindRow> rows = {
      {"a\x81", "FindChar behind the text", [](const TextBuffer& b) { return b.FindChar('x'); }, -1},
      {"a\x81", "FindChar lone lead", [](const TextBuffer& b) { return b.FindChar('\x81'); }, 1},
      {"a\x81", "FindChar 0", [](const TextBuffer& b) { return b.FindChar('\0'); }, 2},
      {"a\x81", "FindLastChar 0", [](const TextBuffer& b) { return b.FindLastChar('\0'); }, 2},
      {"a\x81", "FindLastChar lone lead", [](const TextBuffer& b) { return b.FindLastChar('\x81'); }, 1},
      {"a\x81", "FindAnyOf behind the text", [](const TextBuffer& b) { return b.FindAnyOf("Q"); }, -1},
      {"a\x81", "FindAnyOf set ending in a lone lead",
       [](const TextBuffer& b) { return b.FindAnyOf("z\x81\0a"); }, 1},
      {"a\x81", "FindText behind the text", [](const TextBuffer& b) { return b.FindText("xQ"); }, -1},
      {"a\x81", "FindText lone lead", [](const TextBuffer& b) { return b.FindText("\x81"); }, 1},
      {"a\x81", "Compare equal", [](const TextBuffer& b) { return Sign(b.Compare("a\x81\0yR")); }, 0},
      {"a\x81", "CompareIgnoreCase equal",
       [](const TextBuffer& b) { return Sign(b.CompareIgnoreCase("A\x81\0yR")); }, 0},
      {"a\x81", "CompareBuffer equal",
       [](const TextBuffer& b) {
         // A buffer made from a literal would stop at the first terminator, so the bytes behind it
         // have to be put into the block separately.
         TextBuffer other;
         // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
         // compile in a lambda that returns int.
         EXPECT_TRUE(SetWithBytesBehind(other, "a\x81", "yR"));
         // Both blocks now differ behind their terminators, "xQ" here and "yR" there, so a
         // comparison that steps over the terminator cannot come out as 0.
         return Sign(b.CompareBuffer(other));
       }, 0},
      // The lone lead byte counts by its one byte, so it sorts before the single-byte 0xA1.
      {"a\x81", "Compare lone lead with 0xA1", [](const TextBuffer& b) { return Sign(b.Compare("a\xA1")); }, -1},
      {"a\xA1", "Compare with a text ending in a lone lead",
       [](const TextBuffer& b) { return Sign(b.Compare("a\x81\0yR")); }, 1},
      {"aB\x82\xA0\x81", "CompareIgnoreCase before the lone lead",
       [](const TextBuffer& b) { return Sign(b.CompareIgnoreCase("Ab\x82\xA0\x81\0yR")); }, 0},
      {"ab\x81", "CompareIgnoreCase differs before the lone lead",
       [](const TextBuffer& b) { return Sign(b.CompareIgnoreCase("AC\x81\0yR")); }, -1},
  };
  // clang-format on
  return rows;
}

// Hands a table to RunRows with the bytes wanted behind each text; the default null is for tables
// that do not depend on such bytes.
void Check(const std::vector<FindRow>& rows, const char* behind = nullptr) {
  RunRows(rows, behind, [](const FindRow& row, TextBuffer& b) {
    // All rows share this one expectation, so the message has to name the operation and the text
    // to tell which row failed.
    EXPECT_EQ(row.find(b), row.offset) << row.what << " in \"" << row.text << "\"";
  });
}

// Runs without a code page check: 0xB1 is a single-byte character in code page 932 too, so its row
// gives offset 1 there as well as in a single-byte code page.
TEST_F(SearchTest, SingleByteRows) { Check(SingleByteRows()); }

// These offsets hold only where 0x82 is a lead byte. In a single-byte code page "\xA0\x82" would
// rightly be found at offset 1 of the first row's text, where the row expects -1.
TEST_F(SearchTest, DoubleByteRows) {
  SKIP_UNLESS_CODEPAGE_932();
  Check(DoubleByteRows());
}

TEST_F(SearchTest, LoneLeadRows) {
  SKIP_UNLESS_CODEPAGE_932();
  // With "xQ" behind it the block reads a, 0x81, terminator, x, Q. A search that took the
  // terminator for the trail byte of 0x81 would go on at offset 3 and find the x there, where the
  // row expects -1.
  Check(LoneLeadRows(), "xQ");
}

// Searches a buffer that has no block, then one that has text, and checks afterwards that the
// first still has no block and the second still has its text.
TEST_F(SearchTest, NothingChangesAndNoBlockIsTaken) {
  TextBuffer none(static_cast<const char*>(nullptr));
  const TextBuffer other("a");
  // An empty buffer finds nothing, whatever is looked for.
  EXPECT_EQ(none.FindText("a"), -1) << "FindText";
  EXPECT_EQ(none.FindBuffer(other), -1) << "FindBuffer";
  EXPECT_EQ(none.FindChar('a'), -1) << "FindChar";
  EXPECT_EQ(none.FindAnyOf("a"), -1) << "FindAnyOf";
  // A first append takes a block of 256 bytes; a search must not, so the capacity is still 0 after
  // the four calls above.
  EXPECT_EQ(none.Capacity(), 0);
  TextBuffer b("abc");
  // The offsets are dropped on purpose, since the tables cover them; what counts here is the text
  // after the calls.
  b.FindText("b");
  b.FindAnyOf("c");
  EXPECT_STREQ(b.Text(), "abc");
}

}  // namespace
