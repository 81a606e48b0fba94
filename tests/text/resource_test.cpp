// TextBuffer::LoadResourceText: strings of the test program's own string table, the block each
// length leaves, a missing string, the library's module, and a block that cannot grow.
#include <string>
#include <vector>

#include "frame/frame.h"
#include "test_strings.h"
#include "text_fixture.h"

namespace {

std::string Digits(int n) {
  std::string s;
  while (static_cast<int>(s.size()) < n) s += "0123456789";
  s.resize(static_cast<size_t>(n));
  return s;
}

using ResourceTest = TextTest;

struct LoadRow {
  UINT id;
  int length;
  int result;
  int capacity;
};

// Each from a default buffer that held a text before.
TEST_F(ResourceTest, LoadsStringsOfAnyLength) {
  // In a double-byte code page a count of 254 may be a cut before a double-byte character, so
  // such a string is loaded again into the block, which keeps its length plus 64.
  const int after254 = GetACP() == 932 ? 318 : 256;
  const std::vector<LoadRow> rows = {
      {kString10, 10, 1, 256},   {kString254, 254, 1, after254}, {kString255, 255, 1, 319},
      {kString600, 600, 1, 664}, {kStringMissing, 0, 0, 256},
  };
  for (const LoadRow& row : rows) {
    TextBuffer b;
    b.SetText("previous");
    b.SetModule(GetModuleHandle(nullptr));
    EXPECT_EQ(b.LoadResourceText(row.id), row.result) << row.id;
    EXPECT_EQ(std::string(b.Text()), Digits(row.length)) << row.id;
    EXPECT_EQ(b.Capacity(), row.capacity) << row.id;
    EXPECT_EQ(b.GetModule(), GetModuleHandle(nullptr));
  }
  TextBuffer missing("abc");
  missing.SetModule(GetModuleHandle(nullptr));
  EXPECT_EQ(missing.LoadResourceText(kStringMissing), 0);
  EXPECT_EQ(missing.Capacity(), 259);
  for (int i = 0; i < missing.Capacity(); ++i) ASSERT_EQ(missing.Text()[i], '\0') << "zero-filled";
}

// The loader stops before a double-byte character that does not fit whole and returns two
// less than it was told: that count means a cut too, and the character is not lost.
TEST_F(ResourceTest, ADoubleByteCharacterAtTheEndOfALoadIsKept) {
  SKIP_UNLESS_CODEPAGE_932();
  const std::string kana = "\x82\xA0";  // U+3042 in code page 932
  const std::vector<LoadRow> rows = {
      {kString254Kana, 256, 1, 320},
      {kString510Kana, 512, 1, 576},
  };
  for (const LoadRow& row : rows) {
    TextBuffer b;
    b.SetModule(GetModuleHandle(nullptr));
    EXPECT_EQ(b.LoadResourceText(row.id), row.result) << row.id;
    EXPECT_EQ(std::string(b.Text()), std::string(static_cast<size_t>(row.length) - 2, 'a') + kana)
        << row.id;
    EXPECT_EQ(b.Capacity(), row.capacity) << row.id;
  }
}

TEST_F(ResourceTest, ModuleZeroStandsForTheLibrary) {
  TextBuffer before("unchanged");
  EXPECT_EQ(before.LoadResourceText(kString10), 0) << "no module before the first attach";
  EXPECT_STREQ(before.Text(), "unchanged");
  EXPECT_EQ(before.GetModule(), nullptr);

  HINSTANCE self = GetModuleHandle(nullptr);
  frame::HandleLoaderReason(self, DLL_PROCESS_ATTACH);
  TextBuffer b;
  EXPECT_EQ(b.LoadResourceText(kString10), 1);
  EXPECT_EQ(std::string(b.Text()), Digits(10));
  EXPECT_EQ(b.GetModule(), self);
  frame::HandleLoaderReason(self, DLL_PROCESS_DETACH);
}

TEST_F(ResourceTest, ABlockThatCannotGrowIsNeverOverrun) {
  for (bool refuse_first : {true, false}) {
    TextBuffer b("keep");
    b.SetModule(GetModuleHandle(nullptr));
    if (!refuse_first) {
      ASSERT_EQ(b.Reserve(600), 0);  // the 512-byte load fits, the 768 one does not
    }
    Refuse(MemoryCall::kReallocate);
    EXPECT_EQ(b.LoadResourceText(kString600), 0);
    Allow(MemoryCall::kReallocate);
    EXPECT_STREQ(b.Text(), "") << "no cut string is left";
    EXPECT_TRUE(memory_.GuardsIntact());
  }
  // A string that fits the local buffer needs no growth.
  TextBuffer small("keep");
  small.SetModule(GetModuleHandle(nullptr));
  Refuse(MemoryCall::kReallocate);
  EXPECT_EQ(small.LoadResourceText(kString10), 1);
  Allow(MemoryCall::kReallocate);
  EXPECT_EQ(std::string(small.Text()), Digits(10));
}

// A block that has lost its address (its lock refused after growing) is never written through,
// and the next load, with locks granted again, has the address again and the whole string.
TEST_F(ResourceTest, ABlockWithoutItsAddressIsNeverWrittenThrough) {
  TextBuffer b("keep");
  b.SetModule(GetModuleHandle(nullptr));
  Refuse(MemoryCall::kLock);
  EXPECT_EQ(b.LoadResourceText(kString600), 0);
  Allow(MemoryCall::kLock);
  EXPECT_STREQ(b.Text(), "") << "no cut string is left";
  EXPECT_EQ(b.LoadResourceText(kString600), 1);
  EXPECT_EQ(std::string(b.Text()), Digits(600));
}

}  // namespace
