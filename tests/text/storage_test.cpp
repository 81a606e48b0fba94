// TextBuffer storage: block sizes after each kind of change, emptying, giving back, characters
// by position, and the operations that call one another through the object's table.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "known_names.h"
#include "text_fixture.h"

namespace {

// The count must not be negative: converted to size_t it would become a huge length and the string
// constructor would throw. The string returned lives to the end of the full expression, so its
// c_str() may be passed straight to a call but not kept.
std::string Bytes(int n, char c = 'a') { return std::string(static_cast<size_t>(n), c); }

// Goes through the whole block and not just the text, so it also sees bytes left behind the
// terminator. It is true for a buffer without a block, which is why the tests check the capacity
// beside it.
bool AllZero(const TextBuffer& b) {
  for (int i = 0; i < b.Capacity(); ++i) {
    if (b.Text()[i] != '\0') return false;
  }
  return true;
}

// A buffer made from null has capacity 0 and shows the shared empty text. A copy of it has no
// block either, so returning it by value keeps that state.
TextBuffer NoBlock() { return TextBuffer(static_cast<const char*>(nullptr)); }

// One change to a fresh 256-byte buffer, with the block size and the text it must leave.
struct SizeRow {
  const char* what;
  std::function<void(TextBuffer&)> act;  // on a default-constructed buffer
  int capacity;
  // Owns its bytes, because many expected texts are built by Bytes and a pointer into such a
  // temporary would dangle once the table is made.
  std::string text;
};

using StorageTest = TextTest;

// SetText that does not fit asks for the length plus 256, and a join or append for the length plus
// 2; growing then adds 64. So 300 bytes set give 300 + 256 + 64 = 620, while 200 + 100 appended
// give 302 + 64 = 366. A joined length of 254 needs 256 and stays. Giving room back leaves the
// length plus 64, and UnlockBuffer(3) on six letters leaves 70, counted from the six letters and
// not from the three kept.
TEST_F(StorageTest, BlockSizesFollowTheGrowthRules) {
  // Declared before the table, since one row captures them by reference. The different letters
  // make a wrong joint between the two parts visible.
  const std::string s200 = Bytes(200), s100 = Bytes(100, 'b');
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<SizeRow> rows = {
      {"default", [](TextBuffer&) {}, 256, ""},
      {"SetText 255 bytes", [](TextBuffer& b) { b.SetText(Bytes(255).c_str()); }, 256, Bytes(255)},
      {"SetText 256 bytes", [](TextBuffer& b) { b.SetText(Bytes(256).c_str()); }, 576, Bytes(256)},
      {"SetText 300 bytes", [](TextBuffer& b) { b.SetText(Bytes(300).c_str()); }, 620, Bytes(300)},
      {"AppendText 100 behind 200",
       [&](TextBuffer& b) { b.SetText(s200.c_str()); b.AppendText(s100.c_str()); }, 366, s200 + s100},
      {"joined length 254 stays",
       [](TextBuffer& b) { b.SetText(Bytes(200).c_str()); b.Append(Bytes(54).c_str()); }, 256, Bytes(254)},
      {"LockBuffer 512, 20 bytes, UnlockBuffer -1",
       [](TextBuffer& b) {
         char* p = b.LockBuffer(512);
         // Copies 21 bytes, the 20 letters and their terminator, because the text is measured up
         // to the terminator when UnlockBuffer gets -1.
         std::memcpy(p, Bytes(20).c_str(), 21);
         b.UnlockBuffer(-1);
       },
       84, Bytes(20)},
      {"UnlockBuffer 3 on six letters",
       [](TextBuffer& b) { b.SetText("abcdef"); b.UnlockBuffer(3); }, 70, "abc"},
      {"Fit 2 on 6 bytes", [](TextBuffer& b) { b.SetText("abcdef"); b.Fit(2); }, 66, "ab"},
      {"Fit -1 on 3 bytes", [](TextBuffer& b) { b.SetText("abc"); b.Fit(-1); }, 67, "abc"},
      {"Fit 300 on 3 bytes", [](TextBuffer& b) { b.SetText("abc"); b.Fit(300); }, 364, "abc"},
      {"Fit 256 on 3 bytes", [](TextBuffer& b) { b.SetText("abc"); b.Fit(256); }, 256, "abc"},
      {"Fit -7 cuts nothing", [](TextBuffer& b) { b.SetText("abc"); b.Fit(-7); }, 67, "abc"},
      {"Fit 10 on an empty text", [](TextBuffer& b) { b.Fit(10); }, 256, ""},
      {"Clear keeps the block", [](TextBuffer& b) { b.SetText("abc"); b.Clear(); }, 256, ""},
      {"Release 1 gives the block back", [](TextBuffer& b) { b.SetText("abc"); b.Release(1); }, 0, ""},
      {"Release 1, then Append takes 256",
       [](TextBuffer& b) { b.Release(1); b.Append("x"); }, 256, "x"},
      {"SetChar 0 empties", [](TextBuffer& b) { b.SetText("abc"); b.SetChar('\0'); }, 256, ""},
      {"SetChar", [](TextBuffer& b) { b.SetText("abc"); b.SetChar('z'); }, 256, "z"},
      {"AppendChar 0 appends nothing", [](TextBuffer& b) { b.SetText("ab"); b.AppendChar('\0'); }, 256, "ab"},
      {"AppendChar", [](TextBuffer& b) { b.SetText("ab"); b.AppendChar('c'); }, 256, "abc"},
      {"Append null and empty", [](TextBuffer& b) { b.SetText("ab"); b.Append(nullptr).Append(""); }, 256, "ab"},
      {"AssignText own text", [](TextBuffer& b) { b.SetText("abc"); b.AssignText(b.Text()); }, 256, "abc"},
      {"AssignText one byte in", [](TextBuffer& b) { b.SetText("abc"); b.AssignText(b.Text() + 1); }, 256, "bc"},
      {"Assign itself", [](TextBuffer& b) { b.SetText("abc"); b.Assign(b); }, 256, "abc"},
      {"SetJoined null and empty", [](TextBuffer& b) { b.SetText("abc"); b.SetJoined(nullptr, ""); }, 256, ""},
      {"SetJoined text and null", [](TextBuffer& b) { b.SetJoined("ab", nullptr); }, 256, "ab"},
      {"SetJoined null and text", [](TextBuffer& b) { b.SetJoined(nullptr, "cd"); }, 256, "cd"},
      {"SetJoined two texts", [](TextBuffer& b) { b.SetJoined("ab", "cd"); }, 256, "abcd"},
      {"SetJoined 300 bytes", [](TextBuffer& b) { b.SetJoined(Bytes(150).c_str(), Bytes(150).c_str()); }, 366, Bytes(300)},
      {"chained appends",
       [](TextBuffer& b) { b.AssignText("Sec").Append("\\").AppendChar('U').AppendBuffer(TextBuffer("SB")); },
       256, "Sec\\USB"},
  };
  // clang-format on
  for (const SizeRow& row : rows) {
    // A new buffer for each row, so that a block grown by one row does not change the size the
    // next one expects.
    TextBuffer b;
    row.act(b);
    EXPECT_EQ(b.Capacity(), row.capacity) << row.what;
    EXPECT_EQ(std::string(b.Text()), row.text) << row.what;
    EXPECT_EQ(b.Length(), static_cast<int>(row.text.size())) << row.what;
    EXPECT_EQ(b.IsEmpty(), row.text.empty() ? 1 : 0) << row.what;
  }
}

// A text takes its length plus 256, so "abc" gives 259. A size is taken as it is but not below
// 256: 1000 stays 1000 and 10 becomes 256. The 64 bytes of growth room are not added here.
TEST_F(StorageTest, ConstructionTakesTheBlockOfItsForm) {
  TextBuffer fresh;
  EXPECT_TRUE(AllZero(fresh));
  EXPECT_EQ(fresh.Capacity(), 256);

  TextBuffer from_text("abc");
  EXPECT_EQ(from_text.Capacity(), 259);
  EXPECT_STREQ(from_text.Text(), "abc");

  TextBuffer sized(1000);
  EXPECT_EQ(sized.Capacity(), 1000);
  EXPECT_TRUE(AllZero(sized));
  EXPECT_EQ(TextBuffer(10).Capacity(), 256);

  // Set before the copy is made, or the null module expected of the copy would prove nothing.
  from_text.SetModule(GetModuleHandle(nullptr));
  TextBuffer copy(from_text);
  EXPECT_EQ(copy.Capacity(), 259);
  EXPECT_STREQ(copy.Text(), "abc");
  EXPECT_NE(copy.Text(), from_text.Text());
  EXPECT_EQ(copy.GetModule(), nullptr) << "the module is not copied";

  // Without text there is no block, and the text is the shared empty text.
  for (const TextBuffer* b : {new TextBuffer(""), new TextBuffer(static_cast<const char*>(nullptr)),
                              new TextBuffer(NoBlock())}) {
    EXPECT_EQ(b->Capacity(), 0);
    // Compares addresses, not characters: the buffer must show the shared empty text itself and
    // not just some empty string.
    EXPECT_EQ(b->Text(), EmptyText);
    // The checks above are EXPECTs, so a failing one still reaches this delete.
    delete b;
  }
}

TEST_F(StorageTest, EmptyTextIsReadOnly) {
  MEMORY_BASIC_INFORMATION info = {};
  // VirtualQuery returns the number of bytes it filled in, and 0 when it fails, in which case info
  // would say nothing about the page.
  ASSERT_NE(VirtualQuery(EmptyText, &info, sizeof info), 0u);
  // The protections that let a write through. The copy-on-write ones count too, since a write
  // there succeeds on a private copy of the page.
  const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE |
                         PAGE_EXECUTE_WRITECOPY;
  EXPECT_EQ(info.Protect & writable, 0u);
  EXPECT_EQ(EmptyText[0], '\0');
}

TEST_F(StorageTest, EmptyingKeepsTheBlockZeroFilled) {
  for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
    TextBuffer b;
    // Fills 255 of the 256 bytes and leaves the last one zero as the terminator. Emptying must
    // then clear the whole block, where setting the first byte alone would already give an empty
    // text.
    std::memset(b.LockBuffer(256), 'x', 255);
    b.AssignText(empty);
    EXPECT_EQ(b.Capacity(), 256);
    EXPECT_TRUE(AllZero(b));
  }
  // Emptying a buffer that has no block must not take one, and releasing it reports success with
  // either argument.
  TextBuffer none = NoBlock();
  none.AssignText(nullptr);
  none.Clear();
  none.SetText("");
  none.SetJoined(nullptr, nullptr);
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_EQ(none.Release(1), 0);
  EXPECT_EQ(none.Release(0), 0);
}

// A copy goes by the text and not by the block: the source has 256 bytes but no text, so the copy
// gets no block until something is appended.
TEST_F(StorageTest, CopyOfAnEmptyBufferGrowsOnFirstAppend) {
  TextBuffer empty;
  TextBuffer copy(empty);
  EXPECT_EQ(copy.Capacity(), 0);
  EXPECT_EQ(copy.Text(), EmptyText);
  EXPECT_EQ(copy.AppendText("ab"), 0);
  EXPECT_EQ(copy.Capacity(), 256);
  EXPECT_STREQ(copy.Text(), "ab");
}

TEST_F(StorageTest, GrowingZeroFillsTheNewPart) {
  TextBuffer b;
  std::memset(b.LockBuffer(256), 'x', 255);
  ASSERT_EQ(b.Reserve(1000), 0);
  EXPECT_EQ(b.Capacity(), 1064);
  // Starts at the old terminator and runs to the end of the grown block, 1000 + 64 = 1064 bytes.
  // ASSERT stops at the first wrong byte instead of reporting hundreds.
  for (int i = 255; i < 1064; ++i) ASSERT_EQ(b.Text()[i], '\0') << i;
  // Sizes of zero or less succeed without doing anything; Reserve does not shrink a block.
  EXPECT_EQ(b.Reserve(0), 0);
  EXPECT_EQ(b.Reserve(-5), 0);
  EXPECT_EQ(b.Capacity(), 1064);
}

TEST_F(StorageTest, DirectResizeAndAllocateKeepTheBlockSound) {
  TextBuffer b("abcdef");
  EXPECT_EQ(b.Resize(0), known::kTextNoMemory) << "no block of no bytes";
  EXPECT_EQ(b.Resize(-4), known::kTextNoMemory);
  EXPECT_EQ(b.Capacity(), 262);
  // Resize takes the size exactly, without growth room, so 3 bytes hold two letters and the
  // terminator.
  EXPECT_EQ(b.Resize(3), 0);
  EXPECT_EQ(b.Capacity(), 3);
  EXPECT_STREQ(b.Text(), "ab") << "the terminator stays inside the block";

  TextBuffer a("abc");
  // Allocate also takes the size exactly, and it drops the text, where Reserve keeps it.
  EXPECT_EQ(a.Allocate(300), 0);
  EXPECT_EQ(a.Capacity(), 300);
  EXPECT_STREQ(a.Text(), "");
  // One block for b and one for a; a third would be the block that a held before Allocate.
  EXPECT_EQ(memory_.LiveBlocks(), 2) << "the old block of a was given back";
}

TEST_F(StorageTest, LockBufferAndFitHandOutTheBlock) {
  TextBuffer none = NoBlock();
  // The address handed out here is the shared read-only text, so a caller that asked for 0 bytes
  // must not write through it.
  EXPECT_EQ(none.LockBuffer(0), EmptyText) << "nothing reserved for 0";
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_EQ(none.Fit(0), EmptyText);
  EXPECT_EQ(none.Fit(-1), EmptyText);
  char* p = none.Fit(20);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(none.Capacity(), 256);

  TextBuffer b;
  p = b.LockBuffer(5000);
  ASSERT_NE(p, nullptr);
  // No terminator is written: growing fills the new part with zeros, so the byte at 4999 ends the
  // text. UnlockBuffer(-1) then measures 4999 and leaves 4999 + 64 = 5063 bytes.
  std::memset(p, 'q', 4999);
  b.UnlockBuffer(-1);
  EXPECT_EQ(b.Length(), 4999);
  EXPECT_EQ(b.Capacity(), 5063);
}

TEST_F(StorageTest, SelfSourcesSurviveTheBlockMoving) {
  // Appending a buffer to itself, in a block that must grow for it.
  TextBuffer small;
  small.SetText(Bytes(200, 'x').c_str());
  // The source lies in the block that has to grow, so its old address may no longer hold once the
  // block moves. The new size is 200 + 200 + 2 + 64 = 466.
  EXPECT_EQ(small.AppendText(small.Text()), 0);
  EXPECT_EQ(std::string(small.Text()), Bytes(400, 'x'));
  EXPECT_EQ(small.Capacity(), 466);

  small.SetText("abc");
  // No growth is needed here, but the first byte appended lands on the terminator of the source,
  // so a copy that runs until it meets a terminator would not find one.
  small.AppendBuffer(small);
  EXPECT_STREQ(small.Text(), "abcabc");
  small.AppendText(small.Text() + 4);
  EXPECT_STREQ(small.Text(), "abcabcbc");

  // Joining parts of the own text in any order, also when the block grows.
  TextBuffer j("abcdef");
  // Joins "def" and "abcdef". Writing "def" to the front of the block first would destroy the
  // second source before it is read.
  EXPECT_EQ(j.SetJoined(j.Text() + 3, j.Text()), 0);
  EXPECT_STREQ(j.Text(), "defabcdef");
  j.SetJoined("<", j.Text());
  EXPECT_STREQ(j.Text(), "<defabcdef");
  TextBuffer big;
  big.SetText(Bytes(250, 'y').c_str());
  // 500 bytes do not fit in 256, so both sources are in a block that moves.
  EXPECT_EQ(big.SetJoined(big.Text(), big.Text()), 0);
  EXPECT_EQ(std::string(big.Text()), Bytes(500, 'y'));

  TextBuffer s("abcdef");
  // Source and target overlap by all but two bytes, which a copy must allow for; memcpy does not.
  s.SetText(s.Text() + 2);
  EXPECT_STREQ(s.Text(), "cdef");
  s.SetFrom(s);
  EXPECT_STREQ(s.Text(), "cdef");
}

struct CharRow {
  const char* text;
  int index;
  char expected;
};

// Index -1 means the first character, not the last, and an index at or past the end gives '\0'
// however large it is.
TEST_F(StorageTest, CharAtCountsCharacters) {
  const std::vector<CharRow> rows = {
      {"abc", 0, 'a'},  {"abc", 2, 'c'}, {"abc", 3, '\0'}, {"abc", 99, '\0'},
      {"abc", -1, 'a'}, {"", -1, '\0'},  {"", 0, '\0'},
  };
  for (const CharRow& row : rows) {
    TextBuffer b(row.text);
    EXPECT_EQ(b.CharAt(row.index), row.expected) << row.text << " at " << row.index;
    // Through a const reference only a const CharAt can be chosen, so both ways of asking must
    // give the same answer.
    const TextBuffer& c = b;
    EXPECT_EQ(c.CharAt(row.index), row.expected) << row.text << " at " << row.index;
  }
}

struct SetCharRow {
  const char* text;
  int index;
  const char* expected;
};

// Index -1 again means the first character. An index at the terminator or beyond changes nothing,
// so the terminator cannot be overwritten, and the result is 0 all the same.
TEST_F(StorageTest, SetCharAtOverwritesOneByte) {
  const std::vector<SetCharRow> rows = {
      {"abc", 0, "Zbc"}, {"abc", -1, "Zbc"}, {"abc", 2, "abZ"},
      {"abc", 3, "abc"}, {"abc", 5, "abc"},  {"", -1, ""},
  };
  for (const SetCharRow& row : rows) {
    TextBuffer b(row.text);
    EXPECT_EQ(b.SetCharAt(row.index, 'Z'), 0);
    EXPECT_STREQ(b.Text(), row.expected) << row.text << " at " << row.index;
  }
  TextBuffer none = NoBlock();
  none.SetCharAt(-1, 'Z');
  EXPECT_EQ(none.Capacity(), 0);
}

// Double-byte rows: "\x82\xA0" and "\x82\xA2" are hiragana in code page 932.
TEST_F(StorageTest, DoubleByteCharactersCountAsOne) {
  SKIP_UNLESS_CODEPAGE_932();
  TextBuffer b(
      "\x82\xA0"
      "a");
  // Character 0 takes bytes 0 and 1, so character 1 is the byte at offset 2.
  EXPECT_EQ(b.CharAt(1), 'a');
  EXPECT_EQ(b.CharAt(2), '\0');
  // The result is a single char, so of a double-byte character only the lead byte comes back.
  EXPECT_EQ(b.CharAt(-1), '\x82');

  // The text has two characters in three bytes; taken as a byte offset, 2 would hit the a.
  b.SetCharAt(2, 'Z');
  EXPECT_STREQ(b.Text(),
               "\x82\xA0"
               "a")
      << "index 2 lies past the last character";
  b.SetCharAt(0, 'Z');
  EXPECT_STREQ(b.Text(),
               "Z\xA0"
               "a")
      << "one byte: the trail byte stays";

  TextBuffer u(
      "\x82\xA0\x82\xA2"
      "ab");
  // The count is in characters: two of two bytes and one of one byte keep 5 bytes, and the b is
  // cut.
  u.UnlockBuffer(3);
  EXPECT_STREQ(u.Text(),
               "\x82\xA0\x82\xA2"
               "a");
  EXPECT_EQ(u.Length(), 5);

  TextBuffer lone("a\x82");
  EXPECT_EQ(lone.CharAt(1), '\x82') << "a lead byte before the terminator is a character";
}

// The operations reach one another through the object's table: a buffer that overrides some
// of them sees the calls, with the sizes they ask for.
class RecordingBuffer : public TextBuffer {
 public:
  std::vector<std::string> calls;
  // Each override notes the call with its argument and passes it on to the base version by its
  // qualified name; an unqualified call would come back here without end.
  int Reserve(int n) override {
    calls.push_back("Reserve " + std::to_string(n));
    return TextBuffer::Reserve(n);
  }
  int Resize(int n) override {
    calls.push_back("Resize " + std::to_string(n));
    return TextBuffer::Resize(n);
  }
  int Length() const override {
    // Length is const but has to add to the list. Casting the const away is allowed as long as the
    // object itself is not const, so a RecordingBuffer must not be declared const.
    const_cast<RecordingBuffer*>(this)->calls.push_back("Length");
    return TextBuffer::Length();
  }
  int FindChar(char c) const override {
    // The std::string comes first so that the plus appends the character; added to a bare literal,
    // c would move the pointer.
    const_cast<RecordingBuffer*>(this)->calls.push_back(std::string("FindChar ") + c);
    return TextBuffer::FindChar(c);
  }
  TextBuffer Head(int count) const override {
    const_cast<RecordingBuffer*>(this)->calls.push_back("Head " + std::to_string(count));
    return TextBuffer::Head(count);
  }
  char* Fit(int n) override {
    calls.push_back("Fit " + std::to_string(n));
    return TextBuffer::Fit(n);
  }
};

// Looks for the exact entry anywhere in the list. Other calls, repeats and the order do not
// matter, so an operation may make further calls without failing a row.
bool Called(const RecordingBuffer& b, const std::string& call) {
  for (const std::string& c : b.calls) {
    if (c == call) return true;
  }
  return false;
}

// The sizes are those asked for, before growing adds its 64: SetText of 300 bytes asks for 556 and
// the block becomes 620. Head 2 comes from the b at offset 2 in "aab", and Fit 3 from the three
// letters of "one".
TEST_F(StorageTest, OperationsCallOneAnotherThroughTheTable) {
  struct Row {
    const char* what;
    std::function<void(RecordingBuffer&)> act;
    std::string call;
  };
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<Row> rows = {
      {"SetText 256 bytes", [](RecordingBuffer& b) { b.SetText(Bytes(256).c_str()); }, "Reserve 512"},
      {"SetText 300 bytes", [](RecordingBuffer& b) { b.SetText(Bytes(300).c_str()); }, "Reserve 556"},
      {"AppendText 100 behind 200",
       [](RecordingBuffer& b) { b.SetText(Bytes(200).c_str()); b.AppendText(Bytes(100).c_str()); },
       "Reserve 302"},
      {"UnlockBuffer shrinks", [](RecordingBuffer& b) { b.SetText(Bytes(20).c_str()); b.UnlockBuffer(-1); },
       "Resize 84"},
      {"GetLength asks Length", [](RecordingBuffer& b) { b.GetLength(); }, "Length"},
      {"FindCharAgain asks FindChar", [](RecordingBuffer& b) { b.SetText("abc"); b.FindCharAgain('b'); },
       "FindChar b"},
      {"HeadWhileIn asks Head", [](RecordingBuffer& b) { b.SetText("aab"); b.HeadWhileIn("a"); }, "Head 2"},
      {"HeadUntilAny asks Head", [](RecordingBuffer& b) { b.SetText("aab"); b.HeadUntilAny("b"); }, "Head 2"},
      {"SplitFirstWord asks Fit", [](RecordingBuffer& b) { b.SetText("one two"); b.SplitFirstWord(); }, "Fit 3"},
      {"FormatList reserves the estimate", [](RecordingBuffer& b) { Format(b, "%d", 7); }, "Reserve 33"},
      {"LockBuffer reserves", [](RecordingBuffer& b) { b.LockBuffer(512); }, "Reserve 512"},
  };
  // clang-format on
  for (const Row& row : rows) {
    RecordingBuffer b;
    b.calls.clear();
    row.act(b);
    EXPECT_TRUE(Called(b, row.call)) << row.what << ": no call " << row.call;
  }
}

}  // namespace
