// TextBuffer in-place changes: case, reversal and trimming at either end.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

using TrimTest = TextTest;

struct EditRow {
  const char* text;
  const char* what;
  std::function<void(TextBuffer&)> edit;
  const char* expected;
};

const std::vector<EditRow>& SingleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<EditRow> rows = {
      {"  a  b ", "TrimTrailingSpace", [](TextBuffer& b) { b.TrimTrailingSpace(); }, "  a  b"},
      {"ab  c ", "TrimTrailingSpace last run only", [](TextBuffer& b) { b.TrimTrailingSpace(); }, "ab  c"},
      {"\t\n\v\f\r ", "TrimTrailingSpace all white", [](TextBuffer& b) { b.TrimTrailingSpace(); }, ""},
      {"\t\n\v\f\r ", "TrimLeadingSpace all white", [](TextBuffer& b) { b.TrimLeadingSpace(); }, ""},
      {" \t x y ", "TrimLeadingSpace", [](TextBuffer& b) { b.TrimLeadingSpace(); }, "x y "},
      {"a\xA0", "0xA0 is no white space", [](TextBuffer& b) { b.TrimTrailingSpace(); }, "a\xA0"},
      {"\x1F" "a\x0E", "0x1F and 0x0E are no white space",
       [](TextBuffer& b) { b.TrimTrailingSpace(); b.TrimLeadingSpace(); }, "\x1F" "a\x0E"},
      {"\x08\x01" "a\x01\x08", "0x01 and 0x08, below tab, are no white space",
       [](TextBuffer& b) { b.TrimTrailingSpace(); b.TrimLeadingSpace(); }, "\x08\x01" "a\x01\x08"},
      {"abxx", "TrimTrailingChar", [](TextBuffer& b) { b.TrimTrailingChar('x'); }, "ab"},
      {"axbx", "TrimTrailingChar interrupted run", [](TextBuffer& b) { b.TrimTrailingChar('x'); }, "axb"},
      {"abc", "TrimTrailingChar 0", [](TextBuffer& b) { b.TrimTrailingChar('\0'); }, "abc"},
      {"xxab", "TrimLeadingChar", [](TextBuffer& b) { b.TrimLeadingChar('x'); }, "ab"},
      {"abc", "TrimLeadingChar 0", [](TextBuffer& b) { b.TrimLeadingChar('\0'); }, "abc"},
      {"abyxyx", "TrimTrailingAny", [](TextBuffer& b) { b.TrimTrailingAny("xy"); }, "ab"},
      {"abc", "TrimTrailingAny empty set", [](TextBuffer& b) { b.TrimTrailingAny(""); }, "abc"},
      {"yxyab", "TrimLeadingAny", [](TextBuffer& b) { b.TrimLeadingAny("xy"); }, "ab"},
      {"abc", "TrimLeadingAny empty set", [](TextBuffer& b) { b.TrimLeadingAny(""); }, "abc"},
      {"\xB1\xB1" "a\xB1", "set trims take 0x80 and above",
       [](TextBuffer& b) { b.TrimLeadingAny("\xB1"); b.TrimTrailingAny("\xB1"); }, "a"},
      {"xyxy", "TrimLeadingAny all", [](TextBuffer& b) { b.TrimLeadingAny("yx"); }, ""},
      {"Hello World", "ToUpper", [](TextBuffer& b) { b.ToUpper(); }, "HELLO WORLD"},
      {"Hello World", "ToLower", [](TextBuffer& b) { b.ToLower(); }, "hello world"},
      {"abc", "Reverse", [](TextBuffer& b) { b.Reverse(); }, "cba"},
  };
  // clang-format on
  return rows;
}

const std::vector<EditRow>& DoubleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<EditRow> rows = {
      // A lead byte before a space makes one character of two bytes, which is no white space.
      {"ab\x82 ", "TrimTrailingSpace lead before space", [](TextBuffer& b) { b.TrimTrailingSpace(); }, "ab\x82 "},
      {"ab \x82", "TrimTrailingSpace lone lead", [](TextBuffer& b) { b.TrimTrailingSpace(); }, "ab \x82"},
      {"a\x82\xA0", "TrimTrailingAny trail byte", [](TextBuffer& b) { b.TrimTrailingAny("\xA0"); }, "a\x82\xA0"},
      {"\x82\xA0" "a", "TrimLeadingAny double-byte set",
       [](TextBuffer& b) { b.TrimLeadingAny("\x82\xA0"); }, "\x82\xA0" "a"},
      {"a\x82\xA0\x82\xA2", "TrimTrailingChar first byte",
       [](TextBuffer& b) { b.TrimTrailingChar('\x82'); }, "a"},
      {"\x82\xA0\x82\xA2" "a", "TrimLeadingChar first byte",
       [](TextBuffer& b) { b.TrimLeadingChar('\x82'); }, "a"},
      {"a\x82\x61", "ToUpper keeps a trail byte", [](TextBuffer& b) { b.ToUpper(); }, "A\x82\x61"},
      {"A\x82\x41", "ToLower keeps a trail byte", [](TextBuffer& b) { b.ToLower(); }, "a\x82\x41"},
      {"a\x82\xA0" "b", "Reverse keeps byte order", [](TextBuffer& b) { b.Reverse(); }, "b\x82\xA0" "a"},
      {"ab\x82", "Reverse drops a lone lead byte", [](TextBuffer& b) { b.Reverse(); }, "ba"},
  };
  // clang-format on
  return rows;
}

// A lead byte standing alone before the terminator is a character of one byte and no letter;
// the block holds "xQ" behind each text, which no change may reach.
const std::vector<EditRow>& LoneLeadRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<EditRow> rows = {
      {"a\x81", "ToUpper", [](TextBuffer& b) { b.ToUpper(); }, "A\x81"},
      {"Ab\x82\x41\x81", "ToLower", [](TextBuffer& b) { b.ToLower(); }, "ab\x82\x41\x81"},
      {"ab\x81", "Reverse", [](TextBuffer& b) { b.Reverse(); }, "ba"},
      // A second byte that has the value of a lead byte ends a double-byte character, no more.
      {"a\x82\x81", "Reverse keeps a trail byte of lead value", [](TextBuffer& b) { b.Reverse(); }, "\x82\x81" "a"},
      {"a\x82\xA0\x81", "TrimTrailingChar", [](TextBuffer& b) { b.TrimTrailingChar('\x81'); }, "a\x82\xA0"},
      {"\x81", "TrimLeadingAny set ending in a lone lead",
       [](TextBuffer& b) { b.TrimLeadingAny("z\x81\0a"); }, ""},
  };
  // clang-format on
  return rows;
}

void Check(const std::vector<EditRow>& rows, const char* behind = nullptr) {
  RunRows(rows, behind, [behind](const EditRow& row, TextBuffer& b) {
    const int capacity = b.Capacity();
    row.edit(b);
    EXPECT_EQ(std::string(b.Text()), row.expected) << row.what;
    EXPECT_EQ(b.Capacity(), capacity) << row.what;
    if (behind != nullptr) {
      EXPECT_STREQ(b.Text() + std::strlen(row.text) + 1, behind)
          << row.what << " wrote behind the text";
    }
  });
}

TEST_F(TrimTest, SingleByteRows) { Check(SingleByteRows()); }

TEST_F(TrimTest, DoubleByteRows) {
  SKIP_UNLESS_CODEPAGE_932();
  Check(DoubleByteRows());
}

TEST_F(TrimTest, LoneLeadRows) {
  SKIP_UNLESS_CODEPAGE_932();
  Check(LoneLeadRows(), "xQ");
}

TEST_F(TrimTest, EmptyTextsStayWithoutBlock) {
  TextBuffer none(static_cast<const char*>(nullptr));
  none.ToUpper();
  none.ToLower();
  none.Reverse();
  none.TrimTrailingSpace();
  none.TrimTrailingChar('a');
  none.TrimTrailingAny("a");
  none.TrimLeadingAny("a");
  none.TrimLeadingChar('a');
  none.TrimLeadingSpace();
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_EQ(none.Text(), EmptyText);
}

}  // namespace
