// TextBuffer extracting: head, tail, middle, spans and the first word, each a new buffer; empty
// extracts have no block, and no extract reads outside the text.
#include <functional>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

using ExtractTest = TextTest;

struct ExtractRow {
  const char* text;
  const char* what;
  std::function<TextBuffer(const TextBuffer&)> extract;
  std::string expected;
};

const std::vector<ExtractRow>& SingleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<ExtractRow> rows = {
      {"hello", "Head 2", [](const TextBuffer& b) { return b.Head(2); }, "he"},
      {"hello", "Head 0", [](const TextBuffer& b) { return b.Head(0); }, ""},
      {"hello", "Head past the end", [](const TextBuffer& b) { return b.Head(10); }, "hello"},
      {"hello", "Head negative", [](const TextBuffer& b) { return b.Head(-1); }, ""},
      {"hello", "Tail 2", [](const TextBuffer& b) { return b.Tail(2); }, "lo"},
      {"hello", "Tail 0", [](const TextBuffer& b) { return b.Tail(0); }, ""},
      {"hello", "Tail negative", [](const TextBuffer& b) { return b.Tail(-3); }, ""},
      {"hello", "Tail past the end", [](const TextBuffer& b) { return b.Tail(10); }, "hello"},
      {"hello", "Middle 1, 3", [](const TextBuffer& b) { return b.Middle(1, 3); }, "ell"},
      {"hello", "Middle 2, rest", [](const TextBuffer& b) { return b.Middle(2, -1); }, "llo"},
      {"hello", "Middle at the end", [](const TextBuffer& b) { return b.Middle(5, -1); }, ""},
      {"hello", "Middle count 0", [](const TextBuffer& b) { return b.Middle(1, 0); }, ""},
      {"hello", "Middle past the end", [](const TextBuffer& b) { return b.Middle(3, 100); }, "lo"},
      {"hello", "Middle huge count", [](const TextBuffer& b) { return b.Middle(0, 0x7FFFFFFF); }, "hello"},
      {"hello", "Middle start before", [](const TextBuffer& b) { return b.Middle(-1, 2); }, ""},
      {"hello", "Middle start after", [](const TextBuffer& b) { return b.Middle(6, 1); }, ""},
      {"hello", "Middle start far after", [](const TextBuffer& b) { return b.Middle(1000, -1); }, ""},
      {"hello", "Middle count below -1", [](const TextBuffer& b) { return b.Middle(0, -2); }, ""},
      {"hello", "HeadWhileIn", [](const TextBuffer& b) { return b.HeadWhileIn("leh"); }, "hell"},
      {"hello", "HeadWhileIn empty set", [](const TextBuffer& b) { return b.HeadWhileIn(""); }, ""},
      {"hello", "HeadUntilAny", [](const TextBuffer& b) { return b.HeadUntilAny("l"); }, "he"},
      {"hello", "HeadUntilAny empty set", [](const TextBuffer& b) { return b.HeadUntilAny(""); }, "hello"},
      {"hello", "HeadUntilAny absent", [](const TextBuffer& b) { return b.HeadUntilAny("xyz"); }, "hello"},
      {"", "Head of empty", [](const TextBuffer& b) { return b.Head(3); }, ""},
      {"", "Tail of empty", [](const TextBuffer& b) { return b.Tail(3); }, ""},
      {"", "Middle of empty", [](const TextBuffer& b) { return b.Middle(0, -1); }, ""},
      {"", "HeadUntilAny of empty", [](const TextBuffer& b) { return b.HeadUntilAny("a"); }, ""},
  };
  // clang-format on
  return rows;
}

const std::vector<ExtractRow>& DoubleByteRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<ExtractRow> rows = {
      {"\x82\xA0\x82\xA2", "Head never splits", [](const TextBuffer& b) { return b.Head(3); }, "\x82\xA0"},
      {"\x82\xA0\x82\xA2", "Middle never splits", [](const TextBuffer& b) { return b.Middle(0, 3); }, "\x82\xA0"},
      {"\x82\xA0\x82\xA2", "Tail counts bytes", [](const TextBuffer& b) { return b.Tail(3); }, "\xA0\x82\xA2"},
      {"\x82\xA0\x82\xA0\x82\xA2x", "HeadWhileIn whole characters",
       [](const TextBuffer& b) { return b.HeadWhileIn("\x82\xA0"); }, "\x82\xA0\x82\xA0"},
      {"\x82\xA0\x82\xA0\x82\xA2x", "HeadUntilAny whole characters",
       [](const TextBuffer& b) { return b.HeadUntilAny("\x82\xA2"); }, "\x82\xA0\x82\xA0"},
  };
  // clang-format on
  return rows;
}

// A lead byte standing alone before the terminator of the text or of a set is a character of
// one byte; the block holds "xQ" behind each text, and each set "ab" behind its own.
const std::vector<ExtractRow>& LoneLeadRows() {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  static const std::vector<ExtractRow> rows = {
      {"ab", "HeadWhileIn set ending in a lone lead",
       [](const TextBuffer& b) { return b.HeadWhileIn("z\x81\0ab"); }, ""},
      {"ab", "HeadUntilAny set ending in a lone lead",
       [](const TextBuffer& b) { return b.HeadUntilAny("z\x81\0ab"); }, "ab"},
      {"\x81\x81\x81", "HeadWhileIn lone lead in the set is no double-byte character",
       [](const TextBuffer& b) { return b.HeadWhileIn("\x81"); }, ""},
      {"a\x81", "HeadUntilAny behind the text", [](const TextBuffer& b) { return b.HeadUntilAny("x"); }, "a"},
      // The platform's bounded copy leaves a lead byte at the end of what it copies out, as it
      // leaves out a double-byte character that does not fit; the bytes behind stay behind.
      {"a\x81", "Head of the whole text", [](const TextBuffer& b) { return b.Head(5); }, "a"},
      {"a\x81", "Middle to the end", [](const TextBuffer& b) { return b.Middle(0, -1); }, "a"},
      {"a\x81", "Tail keeps the lone lead", [](const TextBuffer& b) { return b.Tail(1); }, "\x81"},
  };
  // clang-format on
  return rows;
}

void Check(const std::vector<ExtractRow>& rows, const char* behind = nullptr) {
  RunRows(rows, behind, [](const ExtractRow& row, TextBuffer& b) {
    const TextBuffer result = row.extract(b);
    EXPECT_EQ(std::string(result.Text()), row.expected) << row.what;
    // An empty extract has no block; another gets what a copy of it takes.
    EXPECT_EQ(result.Capacity(),
              row.expected.empty() ? 0 : static_cast<int>(row.expected.size()) + 256)
        << row.what;
    EXPECT_STREQ(b.Text(), row.text) << row.what << " changed the text";
  });
}

TEST_F(ExtractTest, SingleByteRows) { Check(SingleByteRows()); }

TEST_F(ExtractTest, DoubleByteRows) {
  SKIP_UNLESS_CODEPAGE_932();
  Check(DoubleByteRows());
}

TEST_F(ExtractTest, LoneLeadRows) {
  SKIP_UNLESS_CODEPAGE_932();
  Check(LoneLeadRows(), "xQ");
}

struct SplitRow {
  const char* text;
  const char* kept;
  const char* rest;
  int capacity;  // of the object afterwards
};

TEST_F(ExtractTest, SplitFirstWord) {
  const std::vector<SplitRow> rows = {
      {" abc", " abc", "", 260},
      {"word", "word", "", 68},
      {"one   two", "one", "two", 67},
      {"one \t two  three ", "one", "two  three ", 67},
      {"", "", "", 0},
  };
  for (const SplitRow& row : rows) {
    TextBuffer b(row.text);
    const TextBuffer rest = b.SplitFirstWord();
    EXPECT_STREQ(b.Text(), row.kept) << row.text;
    EXPECT_STREQ(rest.Text(), row.rest) << row.text;
    EXPECT_EQ(b.Capacity(), row.capacity) << row.text;
  }
}

TEST_F(ExtractTest, SplitFirstWordKeepsDoubleByteWords) {
  SKIP_UNLESS_CODEPAGE_932();
  TextBuffer b("\x82\xA0\x82\xA2 rest");
  const TextBuffer rest = b.SplitFirstWord();
  EXPECT_STREQ(b.Text(), "\x82\xA0\x82\xA2");
  EXPECT_STREQ(rest.Text(), "rest");
}

}  // namespace
