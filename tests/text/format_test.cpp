// TextBuffer::FormatList and its estimate scan: the estimate row by row, the block it leaves,
// and formats whose output exceeds the estimate, checked against _vscprintf and the guards.
#include <cfloat>
#include <climits>
#include <clocale>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "text/format_estimate.h"
#include "text_fixture.h"

namespace {

int Estimate(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int estimate = text::EstimateFormatLength(format, arguments);
  va_end(arguments);
  return estimate;
}

struct EstimateRow {
  const char* what;
  std::function<int()> scan;
  int estimate;
};

// Each format ends in "%s" with "xyz" as the argument after those the conversion should take,
// so a row also shows how many arguments the scan took: 3 more when it took the right ones.
TEST(FormatEstimate, RowByRow) {
  int count = 0;
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<EstimateRow> rows = {
      {"3 bytes of plain text", [] { return Estimate("abc"); }, 3},
      {"%%", [] { return Estimate("%%%s", "xyz"); }, 1 + 3},
      {"d", [] { return Estimate("%d%s", 7, "xyz"); }, 32 + 3},
      {"d width 200", [] { return Estimate("%200d%s", 7, "xyz"); }, 200 + 3},
      {"d width 8 precision 3", [] { return Estimate("%8.3d%s", 7, "xyz"); }, 32 + 3},
      {"#x", [] { return Estimate("%#x%s", 7, "xyz"); }, 34 + 3},
      {"* width 40", [] { return Estimate("%*d%s", 40, 7, "xyz"); }, 40 + 3},
      {"later * replaces", [] { return Estimate("%*-*d%s", 90, 40, 7, "xyz"); }, 40 + 3},
      {".* precision", [] { return Estimate("%.*d%s", 50, 7, "xyz"); }, 50 + 3},
      {"f width 5 precision 2", [] { return Estimate("%5.2f%s", 1.5, "xyz"); }, 128 + 3},
      {"E", [] { return Estimate("%E%s", 1.5, "xyz"); }, 128 + 3},
      {"f width 100 precision 50", [] { return Estimate("%100.50f%s", 1.5, "xyz"); }, 150 + 3},
      {"s 5 bytes", [] { return Estimate("%s%s", "abcde", "xyz"); }, 5 + 3},
      {"s width 10", [] { return Estimate("%10s%s", "abcde", "xyz"); }, 10 + 3},
      {"s precision 3", [] { return Estimate("%.3s%s", "abcde", "xyz"); }, 3 + 3},
      {"s width 10 precision 3", [] { return Estimate("%10.3s%s", "abcde", "xyz"); }, 3 + 3},
      {"s null", [] { return Estimate("%s%s", static_cast<const char*>(nullptr), "xyz"); }, 1 + 3},
      {"s empty", [] { return Estimate("%s%s", "", "xyz"); }, 1 + 3},
      {"hs", [] { return Estimate("%hs%s", "abcde", "xyz"); }, 5 + 3},
      {"ls 3 wide characters", [] { return Estimate("%ls%s", L"abc", "xyz"); }, 3 + 3},
      {"S given wide text counts its 8-bit length", [] { return Estimate("%S%s", L"abc", "xyz"); }, 1 + 3},
      {"c", [] { return Estimate("%c%s", 'q', "xyz"); }, 2 + 3},
      {"c width 5", [] { return Estimate("%5c%s", 'q', "xyz"); }, 5 + 3},
      {"n", [&count] { return Estimate("%n%s", &count, "xyz"); }, 0 + 3},
      {"hd", [] { return Estimate("%hd%s", 7, "xyz"); }, 32 + 3},
      {"ld", [] { return Estimate("%ld%s", 7L, "xyz"); }, 32 + 3},
      {"p", [&count] { return Estimate("%p%s", &count, "xyz"); }, 32 + 3},
      {"h after h takes nothing", [] { return Estimate("%hhd%s", "xyz"); }, 1 + 3},
      {"unknown conversion takes nothing", [] { return Estimate("%y%s", "xyz"); }, 0 + 3},
      {"% last", [] { return Estimate("abc%"); }, 3},
      {"ends inside a conversion", [] { return Estimate("ab%-08."); }, 2},
      {"flags in any order", [] { return Estimate("%-+ 0#d%s", 7, "xyz"); }, 2 + 32 + 3},
      {"negative * precision lowers the item", [] { return Estimate("%.*s", -5, "abcdefgh"); }, -5},
      {"saturates", [] { return Estimate("%2147483647d%2147483647d", 1, 2); }, 2147483647},
      {"saturates below", [] { return Estimate("%.*s%.*s", INT_MIN, "ab", INT_MIN, "cd"); }, INT_MIN},
      {"width of 19 digits saturates", [] { return Estimate("%9999999999999999999d%s", 7, "xyz"); }, 2147483647},
      {"F prefix takes nothing", [] { return Estimate("%Fs%s", "abcde", "xyz"); }, 5 + 3},
      {"N prefix takes nothing", [] { return Estimate("%Nd%s", 7, "xyz"); }, 32 + 3},
      {"L prefix takes nothing", [] { return Estimate("%Lf%s", 1.5, "xyz"); }, 128 + 3},
      {"ls null", [] { return Estimate("%ls%s", static_cast<const wchar_t*>(nullptr), "xyz"); }, 1 + 3},
  };
  // clang-format on
  for (const EstimateRow& row : rows) EXPECT_EQ(row.scan(), row.estimate) << row.what;
}

TEST(FormatEstimate, DoubleByteRows) {
  SKIP_UNLESS_CODEPAGE_932();
  EXPECT_EQ(Estimate("\x82\xA0"), 2);
  // A "%" behind a lead byte begins a conversion, as the run-time library's formatter reads it
  // ("%" is no trail byte of the code page).
  EXPECT_EQ(Estimate("\x82%d%s", 5, "xyz"), 1 + 32 + 3);
  EXPECT_EQ(Estimate("%\x82%d%s", 5, "xyz"), 0 + 32 + 3) << "a lead byte as the conversion";
  EXPECT_EQ(Estimate("a\x82"), 2) << "a lead byte before the terminator is one byte";
}

using FormatTest = TextTest;

TEST_F(FormatTest, BlockAfterFormatting) {
  TextBuffer b;
  Format(b, "abc");
  EXPECT_STREQ(b.Text(), "abc");
  EXPECT_EQ(b.Capacity(), 67);

  TextBuffer none(static_cast<const char*>(nullptr));
  Format(none, "");
  EXPECT_STREQ(none.Text(), "");
  EXPECT_EQ(none.Capacity(), 64);

  TextBuffer keep("keep");
  keep.FormatList(nullptr, nullptr);
  EXPECT_STREQ(keep.Text(), "keep");
  EXPECT_EQ(keep.Capacity(), 260);

  TextBuffer line;
  Format(line, "%s=%d (%5.2f) [%-4s] %c%x", "count", 42, 3.14159, "ab", 'Z', 255);
  EXPECT_STREQ(line.Text(), "count=42 ( 3.14) [ab  ] Zff");
}

struct FormatRow {
  const char* what;
  std::function<void(TextBuffer&)> format;
  std::string expected;
};

// Formats whose output exceeds the estimate: the text is complete and no byte lies past the
// block, on a default block and on a buffer without one.
TEST_F(FormatTest, OutputBeyondTheEstimateStaysInsideTheBlock) {
  const std::string s300(300, 's'), s256(256, 't');
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<FormatRow> rows = {
      {"huge f", [](TextBuffer& b) { Format(b, "%f", DBL_MAX); }, Formatted("%f", DBL_MAX)},
      {"precision below width", [](TextBuffer& b) { Format(b, "%300.3s", "abcdef"); },
       Formatted("%300.3s", "abcdef")},
      {"null string", [](TextBuffer& b) { Format(b, "%s", static_cast<const char*>(nullptr)); },
       Formatted("%s", static_cast<const char*>(nullptr))},
      {"S given wide text", [](TextBuffer& b) { Format(b, "%S", L"wide text here"); },
       Formatted("%S", L"wide text here")},
      {"negative * width", [](TextBuffer& b) { Format(b, "%*d|", -300, 5); }, Formatted("%*d|", -300, 5)},
      {"negative * precision", [&](TextBuffer& b) { Format(b, "%.*s", -5, s300.c_str()); },
       Formatted("%.*s", -5, s300.c_str())},
      {"output of exactly the block size", [&](TextBuffer& b) { Format(b, "%.*s", -1, s256.c_str()); },
       s256},
  };
  // clang-format on
  for (const FormatRow& row : rows) {
    ASSERT_FALSE(row.expected.empty()) << row.what;
    // On a default block, on a buffer without one, and on a 2-byte block.
    for (int start = 0; start < 3; ++start) {
      TextBuffer b;
      if (start == 1) b.Release(1);
      if (start == 2) {
        ASSERT_EQ(b.Resize(2), 0);
      }
      row.format(b);
      EXPECT_EQ(std::string(b.Text()), row.expected) << row.what << ", start " << start;
      EXPECT_GT(b.Capacity(), b.Length()) << row.what << ", start " << start;
      EXPECT_TRUE(memory_.GuardsIntact()) << row.what << ", start " << start;
    }
  }
}

TEST_F(FormatTest, WideTextOfDoubleByteCharacters) {
  SKIP_UNLESS_CODEPAGE_932();
  // 200 hiragana: 200 by the estimate, 400 bytes in code page 932.
  const std::wstring wide(200, L'\x3042');
  // Wide text is converted by the CRT's locale, which is "C" until set.
  setlocale(LC_ALL, ".932");
  const std::string expected = Formatted("%ls", wide.c_str());
  ASSERT_EQ(expected.size(), 400u);
  TextBuffer b;
  Format(b, "%ls", wide.c_str());
  setlocale(LC_ALL, "C");
  EXPECT_EQ(std::string(b.Text()), expected);
}

// The scan takes the arguments the formatter takes: a text argument is never read where the
// formatter reads a number.
TEST_F(FormatTest, ALeadByteBeforeAConversion) {
  SKIP_UNLESS_CODEPAGE_932();
  // clang-format off
  const std::vector<FormatRow> rows = {
      {"lead byte, d, s", [](TextBuffer& b) { Format(b, "\x82%d|%s", 5, "abc"); }, Formatted("\x82%d|%s", 5, "abc")},
      {"lead byte, d, ls", [](TextBuffer& b) { Format(b, "\x82%d|%ls", 5, L"abc"); }, Formatted("\x82%d|%ls", 5, L"abc")},
      {"lead byte, *d, s", [](TextBuffer& b) { Format(b, "\x82%*d|%s", 300, 7, "abc"); }, Formatted("\x82%*d|%s", 300, 7, "abc")},
      {"lead byte as the conversion", [](TextBuffer& b) { Format(b, "%\x82%d|%s", 5, "abc"); }, Formatted("%\x82%d|%s", 5, "abc")},
  };
  // clang-format on
  for (const FormatRow& row : rows) {
    TextBuffer b("before");
    row.format(b);
    EXPECT_EQ(std::string(b.Text()), row.expected) << row.what;
  }
  EXPECT_EQ(rows[0].expected, std::string("\x82") + "5|abc") << "the formatter reads \"%d\" there";
}

// A saturated estimate stands for more than any block holds: the reservation fails and the text
// stays as it was.
TEST_F(FormatTest, ASaturatedEstimateLeavesTheText) {
  for (const char* format : {"%2147483647d", "%1073741824d%1073741824d", "%.*d"}) {
    TextBuffer b("before");
    Format(b, format, INT_MAX, 2);
    EXPECT_STREQ(b.Text(), "before") << format;
  }
}

TEST_F(FormatTest, FormatAndArgumentsInsideTheOwnBlock) {
  TextBuffer b("value");
  Format(b, "[%s|%s]", b.Text(), b.Text());
  EXPECT_STREQ(b.Text(), "[value|value]");

  TextBuffer f("x=%d, y=%s");
  Format(f, f.Text(), 5, "why");
  EXPECT_STREQ(f.Text(), "x=5, y=why");

  // The output outgrows the block that holds the argument.
  TextBuffer big;
  big.SetText(std::string(250, 'g').c_str());
  Format(big, "%s%s", big.Text(), big.Text());
  EXPECT_EQ(std::string(big.Text()), std::string(500, 'g'));
  EXPECT_EQ(big.Capacity(), 564);
}

}  // namespace
