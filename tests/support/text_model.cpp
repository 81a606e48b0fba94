/*
 * Drives a small pool of text buffers through random operations and keeps a plain string model
 * beside each buffer to say what it must hold. A step draws one operation, runs it on the buffer,
 * works out the same result on the model byte by byte or with the platform's own routines, and
 * ends by comparing the whole pool and the memory double's blocks. In some steps allocation is
 * refused, and the model then accepts the old text, the new one or whatever is left, depending on
 * what the operation reports. A difference is counted and the run goes on from the buffer's text,
 * while a buffer that is no longer sound ends the run. The memory double must be in place
 * throughout, since block ownership, locks and guards are read from it.
 */
#include "text_model.h"

#include <mbstring.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "failure.h"
#include "process_control/launch_switches.h"
#include "shown_text.h"
#include "tdapi.h"
#include "text/text_resource.h"

namespace test_support {
namespace {

// Tested only at the start of a step, so a text may pass it within one: 32768 bytes are kept,
// 32769 are released before the next operation.
constexpr size_t kLongest = 32768;    // a text that doubled itself this far is let go
constexpr int kMismatchesShown = 10;  // differences reported before a run gives up

// ---- Characters, as the code page in use makes them.

bool Lead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// Bytes of the character at p of s.
size_t CharLen(const std::string& s, size_t p) { return (Lead(s[p]) && p + 1 < s.size()) ? 2 : 1; }

// A fixed set of bytes, whatever the locale. It looks at one byte, so callers that walk a text
// also make sure that the byte is a whole character.
bool White(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// The byte reached by advancing index characters, as CharNextA does; the terminator at most.
size_t Advance(const std::string& s, int index) {
  // A negative index never enters the loop and gives 0. With a double-byte character followed by
  // "ab", index 2 gives byte 3.
  size_t p = 0;
  for (int i = 0; i < index && p < s.size(); ++i) p += CharLen(s, p);
  return p < s.size() ? p : s.size();
}

// Walks from the start because a trail byte can have the value of a lead byte, so the byte alone
// does not tell where a character begins. at must not exceed the size.
bool Boundary(const std::string& s, size_t at) {
  size_t p = 0;
  while (p < at) p += CharLen(s, p);
  return p == at;
}

// Two lead bytes in a row count as one character, so they give false; of three in a row the last
// stands alone, which gives true.
bool EndsInLoneLead(const std::string& s) {
  return !s.empty() && Lead(s.back()) && Boundary(s, s.size() - 1);
}

// Compares whole characters of equal length, so a single-byte member of the set never matches half
// of a double-byte character. p must be on a character boundary.
bool InSet(const std::string& set, const std::string& s, size_t p) {
  const size_t n = CharLen(s, p);
  for (size_t q = 0; q < set.size(); q += CharLen(set, q)) {
    if (CharLen(set, q) == n && set.compare(q, n, s, p, n) == 0) return true;
  }
  return false;
}

// Double-byte members of the set are stepped over and cannot match. The caller has to know that c
// is a character by itself.
bool SingleInSet(const std::string& set, char c) {
  for (size_t q = 0; q < set.size(); q += CharLen(set, q)) {
    if (CharLen(set, q) == 1 && set[q] == c) return true;
  }
  return false;
}

// What the platform's bounded copy leaves of count bytes from start.
std::string BoundedCopy(const std::string& s, size_t start, size_t count) {
  // The vector is one byte longer than count and ends in zero whatever the routine wrote. What
  // becomes of a double-byte character that count cuts in two is the routine's decision, so the
  // model takes its answer instead of working one out.
  std::vector<unsigned char> out(count + 1, 0);
  _mbsnbcpy(out.data(), reinterpret_cast<const unsigned char*>(s.c_str()) + start, count);
  out[count] = 0;
  return reinterpret_cast<const char*>(out.data());
}

// A platform routine applied to a copy of s.
std::string Mapped(const std::string& s, unsigned char* (*routine)(unsigned char*)) {
  // The routine works in place on a terminated text, hence the copy and the zero added to it.
  std::vector<unsigned char> b(s.begin(), s.end());
  b.push_back(0);
  routine(b.data());
  return reinterpret_cast<const char*>(b.data());
}

// The platform's mapping, a lead byte standing alone at the end left as it is.
std::string MappedKeepingLoneLead(const std::string& s, unsigned char* (*routine)(unsigned char*)) {
  // The lone lead byte is set aside first, so that the routine does not meet a lead byte with the
  // terminator behind it, and is put back unchanged.
  if (s.empty()) return s;
  const bool lone = EndsInLoneLead(s);
  const std::string head = Mapped(lone ? s.substr(0, s.size() - 1) : s, routine);
  return head + (lone ? s.substr(s.size() - 1) : "");
}

// Comparison results carry meaning only in their sign, so they are reduced to -1, 0 or 1 before
// two of them are compared.
int Sign(int v) { return (v > 0) - (v < 0); }

// Formats in two passes, one to measure and one to write. The first pass uses up its argument
// list, so it gets a copy. The extra byte holds the terminator and is cut off again; a failed or
// empty measurement gives an empty text.
std::string Printed(const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  const int needed = _vscprintf(format, measure);
  va_end(measure);
  std::string out(static_cast<size_t>(needed > 0 ? needed : 0) + 1, '\0');
  if (needed > 0) _vsnprintf(&out[0], out.size(), format, arguments);
  out.resize(static_cast<size_t>(needed > 0 ? needed : 0));
  return out;
}

// What the run-time library makes of a format.
std::string Formatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string out = Printed(format, arguments);
  va_end(arguments);
  return out;
}

// Refuses allocations and re-allocations of the memory double while it lives.
class GrowthRefused {
 public:
  // With on false nothing is refused, but End still lifts refusals of both kinds, including those
  // that something else set up.
  GrowthRefused(MemoryDouble& memory, bool on) : memory_(memory) {
    if (!on) return;
    memory.Refuse(MemoryCall::kAllocate, ERROR_NOT_ENOUGH_MEMORY);
    memory.Refuse(MemoryCall::kReallocate, ERROR_NOT_ENOUGH_MEMORY);
  }
  ~GrowthRefused() { End(); }
  GrowthRefused(const GrowthRefused&) = delete;
  GrowthRefused& operator=(const GrowthRefused&) = delete;
  // May run twice: a step calls it before its final check, and the destructor covers the steps
  // that return early.
  void End() {
    memory_.Allow(MemoryCall::kAllocate);
    memory_.Allow(MemoryCall::kReallocate);
  }

 private:
  MemoryDouble& memory_;
};

}  // namespace

void Format(TextBuffer& b, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  b.FormatList(format, arguments);
  va_end(arguments);
}

// The library's module is remembered here because the resource operation changes it for the whole
// process; the destructor puts it back.
TextModel::TextModel(TextChoices& choices, MemoryDouble& memory, const TextStrings& strings)
    : in_(choices), memory_(memory), strings_(strings), libraryModule_(TextResourceModule()) {
  for (auto& b : buffers_) b.reset(new TextBuffer);
}

TextModel::~TextModel() { SetTextResourceModule(libraryModule_); }

// Counting does not stop the run by itself. Check ends it when the tenth difference has been
// counted.
void TextModel::Mismatch(bool lost, const char* format, ...) {
  // A buffer that had lost its block's address before the operation may find in its block what
  // it held (how it comes back from there is left open).
  if (lost) return;
  ++mismatches_;
  va_list arguments;
  va_start(arguments, format);
  ReportFailure(Printed(format, arguments));
  va_end(arguments);
}

// Unlike a mismatch this is reported even for a buffer that had lost its address, and it is final:
// broken_ is never cleared here, and Run then skips its count of blocks left behind.
void TextModel::Broken(const char* format, ...) {
  broken_ = true;
  va_list arguments;
  va_start(arguments, format);
  ReportFailure(Printed(format, arguments));
  va_end(arguments);
}

// A text that differs from its model is reported and counted; a text outside its block, or a
// buffer that no longer measures its own text, breaks the run.
TextModel::Held TextModel::Compare(const TextBuffer& b, const std::string& model, const char* what,
                                   bool lost) {
  const char* text = b.Text();
  if (text == nullptr) {
    Broken("%s: Text() is null", what);
    return Held::kBroken;
  }
  const std::string got = text;
  bool differs = false;
  // Text, Length and IsEmpty are checked together, with the length measured up to the terminator,
  // so that a buffer with a stale length shows even if its text is right.
  if (got != model || b.Length() != static_cast<int>(got.size()) ||
      b.IsEmpty() != (got.empty() ? 1 : 0)) {
    Mismatch(lost, "%s: holds %s (Length %d, IsEmpty %d), the model %s", what, Shown(got).c_str(),
             b.Length(), b.IsEmpty(), Shown(model).c_str());
    if (b.Length() != static_cast<int>(got.size())) {
      Broken("%s: Length %d of a text of %u bytes", what, b.Length(),
             static_cast<unsigned>(got.size()));
      return Held::kBroken;
    }
    differs = got != model;
  }
  // Buffers without a block share this one empty text, so a write through any of them would show
  // up in the others.
  if (EmptyText[0] != '\0') {
    Broken("%s: EmptyText was written", what);
    return Held::kBroken;
  }
  // Without a block the text must be the shared empty one; any other address would belong to
  // memory the buffer does not own.
  if (b.Capacity() == 0) {
    if (text != EmptyText) {
      Broken("%s: no block, but Text() is not EmptyText", what);
      return Held::kBroken;
    }
    return differs ? Held::kDiffers : Held::kSame;
  }
  // A block whose lock was refused after it moved has no address: the text shows empty.
  if (text == EmptyText) return differs ? Held::kDiffers : Held::kSame;
  // The terminator needs a byte too: a text of 10 bytes requires a capacity of at least 11.
  if (got.size() >= static_cast<size_t>(b.Capacity())) {
    Broken("%s: a text of %u bytes in a block of %d", what, static_cast<unsigned>(got.size()),
           b.Capacity());
    return Held::kBroken;
  }
  const MemoryDouble::Block* block = memory_.BlockAt(text);
  if (block == nullptr) {
    Broken("%s: Text() lies in no live block", what);
    return Held::kBroken;
  }
  // The address of a block is good only while the block is locked, so a buffer that shows its text
  // must be holding a lock.
  if (block->locks == 0) {
    Broken("%s: Text() lies in a block that holds no lock", what);
    return Held::kBroken;
  }
  // The buffer may not claim more room than it asked the system for, or later writes would trust
  // bytes that are not its own.
  if (block->asked < static_cast<SIZE_T>(b.Capacity())) {
    Broken("%s: capacity %d in a block of %u", what, b.Capacity(),
           static_cast<unsigned>(block->asked));
    return Held::kBroken;
  }
  return differs ? Held::kDiffers : Held::kSame;
}

// Each buffer with a capacity must own exactly one live block, so a surplus means a leak and a
// shortage a block freed or shared. Temporary buffers must therefore be gone before this runs,
// which is why the operations keep them inside their own braces.
bool TextModel::Check(const char* what) {
  int owned = 0;
  for (int i = 0; i < kPool; ++i) {
    const std::string buffer = std::string(what) + ", buffer " + std::to_string(i);
    const Held held = Compare(*buffers_[i], models_[i], buffer.c_str(), false);
    if (held == Held::kBroken) return false;
    // The run goes on from the text the buffer holds.
    if (held == Held::kDiffers) models_[i] = buffers_[i]->Text();
    if (buffers_[i]->Capacity() != 0) ++owned;
  }
  if (memory_.LiveBlocks() != owned) {
    Broken("%s: %d live blocks, %d owned by the buffers", what, memory_.LiveBlocks(), owned);
    return false;
  }
  // With guard bytes behind the blocks, a write past the size asked shows here at the latest.
  if (!memory_.GuardsIntact()) {
    Broken("%s: a block was written past its size", what);
    return false;
  }
  if (afterStep) afterStep(owned, what);
  return !broken_ && mismatches_ < kMismatchesShown;
}

// Takes the buffer's text as the model where the outcome is left open, after checking that it
// is a text at all.
bool TextModel::Resync(int i, const char* what) {
  // Tests only for null. The length, block and lock are examined by the Check that ends the step,
  // now against the adopted text.
  const char* t = buffers_[i]->Text();
  if (t == nullptr) {
    Broken("%s: Text() is null", what);
    return false;
  }
  models_[i] = t;
  return true;
}

// Leans towards the awkward cases: the terminator, a space, a lead byte and any byte from 0x80 up,
// with printable ASCII as the remainder. The operations give '\0' a meaning of its own, so it has
// to occur.
char TextModel::Char() {
  switch (in_.Below(5)) {
    case 0: return '\0';
    case 1: return ' ';
    case 2: return in_.LeadByte();
    case 3: return static_cast<char>(in_.Between(0x80, 0xFF));
    default: return static_cast<char>(in_.Between(0x21, 0x7E));
  }
}

// Runs the extraction and fills in the text it should give. *expected must come in empty, because
// it is left alone when nothing is to be extracted.
TextBuffer TextModel::Extract(unsigned op, const TextBuffer& b, const std::string& m,
                              std::string* expected) {
  const int len = static_cast<int>(m.size());
  if (op == 18) {
    // The count runs below zero and past the end on purpose. Zero or less must give an empty text,
    // and too much the whole text.
    const int count = in_.Between(-2, len + 3);
    if (len != 0 && count > 0)
      *expected = BoundedCopy(m, 0, static_cast<size_t>(count > len ? len : count));
    return b.Head(count);
  }
  if (op == 19) {
    // Tail counts bytes from the end: of 5 bytes, Tail(2) starts at byte 3 and Tail(8) at 0.
    const int count = in_.Between(-2, len + 3);
    if (len != 0 && count > 0)
      *expected = m.substr(static_cast<size_t>(count >= len ? 0 : len - count));
    return b.Tail(count);
  }
  const int start = in_.Between(0, len);
  int count = in_.Between(-1, len + 3);
  TextBuffer extracted(b.Middle(start, count));
  // Adjusted only after the call, so that Middle sees the raw count. -1 means up to the end, and
  // an excess is cut back: of 5 bytes, start 3 and count 4 leave 2.
  if (count == -1 || count > len - start) count = len - start;
  if (count > 0) *expected = BoundedCopy(m, static_cast<size_t>(start), static_cast<size_t>(count));
  return extracted;
}

// One operation on buffer i, with buffer j as the other (it may be i); false when the run cannot
// go on.
bool TextModel::Step(int step) {
  for (int k = 0; k < kPool; ++k) {
    if (models_[k].size() > kLongest) {
      buffers_[k]->Release(1);
      models_[k].clear();
    }
  }
  const int i = static_cast<int>(in_.Below(kPool));
  const int j = static_cast<int>(in_.Below(kPool));
  TextBuffer& b = *buffers_[i];
  TextBuffer& o = *buffers_[j];
  std::string& m = models_[i];
  // A copy, not a reference: j may equal i, and the model of i changes below while the other
  // operand's old text is still needed.
  const std::string om = models_[j];
  const int len = static_cast<int>(m.size());
  const int cap = b.Capacity();
  const unsigned op = in_.Below(kOperations);
  ++counts_[op];
  // A block whose lock was refused after it moved shows no text; an operation that locks it
  // again may find in it what it held.
  const bool lost = b.Capacity() != 0 && b.Text() == EmptyText;
  // Drawn once per step, since it decides both whether memory is refused and how much freedom the
  // model allows the result.
  const bool refused = in_.Below(24) == 0;
  GrowthRefused growth(memory_, refused);
  char what[96];
  std::snprintf(what, sizeof what, "step %d, operation %u on buffer %d (other %d)", step, op, i, j);
  // For the operations that drop the result code: refused, the text is the old one or the new.
  auto either = [&](const std::string& expected) {
    // Refused and still showing the old text, the model stays; otherwise it becomes the new text.
    // Half-made text matches neither and is reported by Check.
    if (!(refused && std::string(b.Text()) == m)) m = expected;
  };
  auto text = [&](int largest) { return in_.Text(largest); };
  // The pointer reaches into the string passed in, so each case keeps that string in a local that
  // outlives the call.
  auto maybeNull = [&](const std::string& s) { return in_.Below(10) == 0 ? nullptr : s.c_str(); };

  // Where an operation returns a result code, the model changes only on kTextOk, so a call that
  // fails and still alters the text is caught by Check. Operations without a code use either
  // instead.
  switch (op) {
    case 0: {
      const std::string s = text(600);
      const char* p = maybeNull(s);
      if (b.SetText(p) == kTextOk) m = p != nullptr ? s : "";
      break;
    }
    case 1: {
      // Both entries of the pair.
      const int code = in_.Flag() ? b.SetFrom(o) : b.SetFrom(static_cast<const TextBuffer&>(o));
      if (code == kTextOk) m = om;
      break;
    }
    case 2: {
      const std::string s = text(600);
      const char* p = maybeNull(s);
      // Appending null may succeed, but it adds nothing.
      if (b.AppendText(p) == kTextOk && p != nullptr) m += s;
      break;
    }
    case 3: {
      const std::string s = text(300), t = text(300);
      const char* a = maybeNull(s);
      const char* c = maybeNull(t);
      // Parts of its own text now and then.
      if (in_.Below(4) == 0 && len > 0) {
        const int k = in_.Between(0, len);
        // The first source lies in the block that is about to be written. With "hello" and k = 2
        // the result must be "llo" followed by the second text.
        const std::string part = m.substr(static_cast<size_t>(k));
        if (b.SetJoined(b.Text() + k, c) == kTextOk) m = part + (c ? c : "");
        break;
      }
      if (b.SetJoined(a, c) == kTextOk) m = std::string(a ? a : "") + (c ? c : "");
      break;
    }
    case 4: {
      const std::string s = text(600);
      const char* p = maybeNull(s);
      b.AssignText(p);
      // Null and "" both empty the text without giving up or changing the block. That needs no
      // memory, so a refusal is no excuse here.
      if (p == nullptr || s.empty()) {
        m.clear();
        if (b.Capacity() != cap) Mismatch(lost, "%s: AssignText(empty) changed the block", what);
      } else {
        either(s);
      }
      break;
    }
    case 5: {
      // A pointer into the buffer's own text: the rest of the text moves to the front.
      const int k = in_.Between(0, len);
      b.AssignText(b.Text() + k);
      // The text only gets shorter, so the outcome is fixed even when growth is refused, and
      // either is not used.
      m = m.substr(static_cast<size_t>(k));
      break;
    }
    case 6:
      b.Assign(o);
      either(om);
      break;
    case 7: {
      const std::string s = text(600);
      const char* p = maybeNull(s);
      b.Append(p);
      if (p != nullptr) either(m + s);
      break;
    }
    case 8: {
      // Its own text, or a part of it: the block may move while it is read.
      const int k = in_.Flag() ? 0 : in_.Between(0, len);
      const std::string part = m.substr(static_cast<size_t>(k));
      b.Append(b.Text() + k);
      // With "abc" and k = 1 this must give "abcbc", even if the source moved along with the
      // block.
      either(m + part);
      break;
    }
    case 9:
      b.AppendBuffer(o);
      either(m + om);
      break;
    case 10: {
      const char ch = Char();
      b.AppendChar(ch);
      // Appending the terminator character leaves the text as it was, whereas SetChar with it
      // empties the text.
      if (ch != '\0') either(m + ch);
      break;
    }
    case 11: {
      const char ch = Char();
      b.SetChar(ch);
      either(ch != '\0' ? std::string(1, ch) : std::string());
      break;
    }
    case 12:
      // Clear and Release(0) are held to the same result: the text goes and the block stays.
      // Release(1) must give the block up as well.
      if (in_.Flag()) {
        b.Clear();
      } else {
        b.Release(0);
      }
      m.clear();
      if (b.Capacity() != cap) Mismatch(lost, "%s: Clear changed the block", what);
      break;
    case 13:
      b.Release(1);
      m.clear();
      if (b.Capacity() != 0) Mismatch(lost, "%s: Release(1) kept a block", what);
      break;
    case 14: {
      // Direct writing: at most n bytes, the terminator included, then unlock.
      const int n = in_.Below(10) == 0 ? in_.Between(-2, 0) : in_.Between(1, 1200);
      char* p = b.LockBuffer(n);
      // Zero or less asks for no room, so the address must be that of the present text and the
      // model stays unchanged.
      if (n <= 0) {
        // The text, or null for a block whose lock was refused after it moved.
        const bool gone = p == nullptr && b.Capacity() != 0 && b.Text() == EmptyText;
        if (p != b.Text() && !gone) Mismatch(lost, "%s: LockBuffer(%d) moved the text", what, n);
      } else if (p == nullptr) {
        if (!refused) Mismatch(lost, "%s: LockBuffer(%d) failed", what, n);
        break;
      } else {
        // Checked before anything is written: the test itself is about to fill up to n bytes, and
        // a smaller block would be overrun by the test and not by the buffer.
        if (b.Capacity() < n) {
          Broken("%s: LockBuffer(%d) left a block of %d", what, n, b.Capacity());
          return false;
        }
        std::string w = in_.Flag() ? text(n - 1) : std::string(static_cast<size_t>(n - 1), 'w');
        // At most n - 1 bytes, which leaves room for the terminator copied along with them; n = 1
        // writes just the terminator.
        if (static_cast<int>(w.size()) > n - 1) w.resize(static_cast<size_t>(n - 1));
        std::memcpy(p, w.c_str(), w.size() + 1);
        m = w;
      }
      const int k = in_.Flag() ? -1 : in_.Between(-3, static_cast<int>(m.size()) + 3);
      b.UnlockBuffer(k);
      // -1 keeps what was written. Any other k counts characters, not bytes: a double-byte
      // character followed by "a", unlocked with 1, keeps 2 bytes. -2 and -3 leave an empty text.
      if (k != -1 && k < static_cast<int>(m.size())) m.resize(Advance(m, k));
      break;
    }
    case 15: {
      const int n = in_.Below(6) == 0 ? -1 : in_.Between(0, cap + 100);
      char* p = b.Fit(n);
      if (p == nullptr && !refused && n > 0) Mismatch(lost, "%s: Fit(%d) failed", what, n);
      if (len == 0) {
        m.clear();
      } else if (n != -1 && n <= cap && n < len) {
        m.resize(static_cast<size_t>(n));
      }
      break;
    }
    case 16: {
      const int index = in_.Between(-2, len + 2);
      char expected = 0;
      // The index counts characters but is first held against the length in bytes. For a
      // double-byte character followed by "a" the length is 3, so index 2 passes this test, yet
      // Advance reaches the end and 0 is expected. A negative index reads the first character, and
      // of a double-byte character only the lead byte comes back.
      if (index < len) {
        const size_t at = Advance(m, index);
        if (at < m.size()) expected = m[at];
      }
      const char got = b.CharAt(index);
      if (got != expected) {
        Mismatch(lost, "%s: CharAt(%d) gave %d, not %d", what, index, got, expected);
      }
      break;
    }
    case 17: {
      const int index = in_.Between(-2, len + 2);
      const char ch = Char();
      b.SetCharAt(index, ch);
      if (index < len) {
        const size_t at = Advance(m, index);
        if (at < m.size()) {
          // One byte is replaced, even where a double-byte character stands, so its trail byte
          // stays behind and may pair differently from then on. Writing '\0' ends the text at that
          // place.
          m[at] = ch;
          if (ch == '\0') m.resize(at);
        }
      }
      break;
    }
    case 18:
    case 19:
    case 20: {
      std::string expected;
      const TextBuffer result(Extract(op, b, m, &expected));
      // These calls return no code, so under refusal an empty result is accepted too; a result
      // that is not empty still has to be the right one.
      if (refused && std::string(result.Text()).empty()) expected.clear();
      if (Compare(result, expected, what, lost) == Held::kBroken) return false;
      break;
    }
    case 21: {
      const TextBuffer rest(b.SplitFirstWord());
      std::string expectedRest;
      // "one  two" keeps "one" and returns "two". A text that begins with white space stays whole
      // and the rest is empty.
      if (!m.empty() && !White(m[0])) {
        size_t p = 0;
        while (p < m.size() && !(CharLen(m, p) == 1 && White(m[p]))) p += CharLen(m, p);
        expectedRest = m.substr(p);
        size_t q = 0;
        while (q < expectedRest.size() && White(expectedRest[q])) ++q;
        expectedRest.erase(0, q);
        // The buffer is cut even when the rest could not get its memory; only the returned part
        // may then be missing.
        m.resize(p);
      }
      if (refused && std::string(rest.Text()).empty()) expectedRest.clear();
      if (Compare(rest, expectedRest, what, lost) == Held::kBroken) return false;
      break;
    }
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27: {
      const char c = Char();
      const std::string set = text(6);
      auto matches = [&](size_t p) {
        // 22 and 25 give 1 (white space), 23 and 26 give 2 (one character), 24 and 27 give 0 (a
        // set). The middle test compares just the first byte of a character, while the other two
        // demand a single-byte character.
        switch (op % 3) {
          case 1: return CharLen(m, p) == 1 && White(m[p]);
          case 2: return c != '\0' && m[p] == c;
          default: return CharLen(m, p) == 1 && SingleInSet(set, m[p]);
        }
      };
      if (op <= 24) {
        // Trailing trims: the run of matching characters that reaches the end goes.
        size_t run = std::string::npos;
        for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
          if (!matches(p)) {
            run = std::string::npos;
          } else if (run == std::string::npos) {
            run = p;
          }
        }
        if (op == 22) b.TrimTrailingSpace();
        if (op == 23) b.TrimTrailingChar(c);
        if (op == 24) b.TrimTrailingAny(set.c_str());
        if (run != std::string::npos) m.resize(run);
      } else {
        size_t p = 0;
        if (!(op == 27 && set.empty())) {
          while (p < m.size() && matches(p)) p += CharLen(m, p);
        }
        if (op == 25) b.TrimLeadingSpace();
        if (op == 26) b.TrimLeadingChar(c);
        if (op == 27) b.TrimLeadingAny(set.c_str());
        m.erase(0, p);
      }
      break;
    }
    case 28:
    case 29: {
      const char c = Char();
      int expected = -1;
      if (c == '\0') {
        // Searching for '\0' finds the terminator, at the length of the text. On an empty text
        // FindChar gives -1 but FindLastChar gives 0.
        expected = (op == 28 && len == 0) ? -1 : len;
      } else {
        for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
          // Only whole single-byte characters count, so a trail byte with the value of c is passed
          // over. FindChar stops at the first hit; FindLastChar keeps the latest.
          if (CharLen(m, p) == 1 && m[p] == c) {
            expected = static_cast<int>(p);
            if (op == 28) break;
          }
        }
      }
      const int got = op == 28 ? (in_.Flag() ? b.FindChar(c) : b.FindCharAgain(c))
                               : b.FindLastChar(c);
      if (got != expected) {
        Mismatch(lost, "%s: %s(%d) gave %d, not %d, in %s", what,
                 op == 28 ? "FindChar" : "FindLastChar", c, got, expected, Shown(m).c_str());
      }
      break;
    }
    case 30:
    case 31: {
      // The first occurrence that begins on a character boundary.
      std::string needle = text(4);
      // Cut from the text itself at times, so that hits are common. The cut may start on a trail
      // byte, and a match there must not be reported.
      if (in_.Flag() && len > 0) {
        needle = m.substr(static_cast<size_t>(in_.Between(0, len - 1)),
                          static_cast<size_t>(in_.Between(1, 4)));
      }
      const bool nullNeedle = op == 30 && in_.Below(10) == 0;
      int expected = -1;
      for (size_t p = 0; !nullNeedle && !needle.empty() && p < m.size(); p += CharLen(m, p)) {
        if (m.compare(p, needle.size(), needle) == 0) {
          expected = static_cast<int>(p);
          break;
        }
      }
      int got;
      if (op == 30) {
        got = b.FindText(nullNeedle ? nullptr : needle.c_str());
      } else {
        // Built while growth may be refused, so the needle can be missing even though the searched
        // text is intact.
        const TextBuffer other(needle.c_str());
        // A needle that could not get its block is empty.
        if (other.Length() != static_cast<int>(needle.size())) expected = -1;
        got = in_.Flag() ? b.FindBuffer(other) : b.FindBufferAgain(other);
      }
      if (got != expected) {
        Mismatch(lost, "%s: %s found at %d in %s, the model %d", what, Shown(needle).c_str(), got,
                 Shown(m).c_str(), expected);
      }
      break;
    }
    case 32: {
      const std::string set = text(6);
      int expected = -1;
      for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
        // Double-byte members of the set count here, unlike in the trims, which accept only
        // single-byte ones.
        if (InSet(set, m, p)) {
          expected = static_cast<int>(p);
          break;
        }
      }
      const int got = b.FindAnyOf(set.c_str());
      if (got != expected) {
        Mismatch(lost, "%s: FindAnyOf gave %d in %s, the model %d", what, got, Shown(m).c_str(),
                 expected);
      }
      break;
    }
    case 33:
    case 34: {
      const std::string set = text(6);
      // The comparison with op == 33 turns the test round: one operation walks while characters
      // are in the set, the other until one is. For "aab" and the set "a", HeadWhileIn gives "aa"
      // and HeadUntilAny gives nothing.
      size_t p = 0;
      while (p < m.size() && InSet(set, m, p) == (op == 33)) p += CharLen(m, p);
      const TextBuffer span(op == 33 ? b.HeadWhileIn(set.c_str()) : b.HeadUntilAny(set.c_str()));
      std::string expected = p == 0 ? "" : BoundedCopy(m, 0, p);
      if (refused && std::string(span.Text()).empty()) expected.clear();
      if (Compare(span, expected, what, lost) == Held::kBroken) return false;
      break;
    }
    case 35:
    case 36:
      if (op == 35) {
        b.ToUpper();
      } else {
        b.ToLower();
      }
      m = MappedKeepingLoneLead(m, op == 35 ? _mbsupr : _mbslwr);
      break;
    case 37:
      b.Reverse();
      // Reversing drops a lone lead byte at the end, where the case mappings keep it; moved to the
      // front, it would take the next byte as its trail.
      if (EndsInLoneLead(m)) m.pop_back();
      m = Mapped(m, _mbsrev);
      break;
    case 38: {
      // Zero is allowed exactly when the bytes are equal, both entries must agree in sign, and
      // swapping the operands must turn the sign round.
      const bool same = m == om;
      const int c1 = b.Compare(o.Text());
      const int c2 = b.CompareBuffer(o);
      const int back = o.Compare(b.Text());
      if ((c1 == 0) != same || (c2 == 0) != same || Sign(c1) != Sign(c2) ||
          Sign(back) != -Sign(c1)) {
        Mismatch(lost, "%s: comparisons %d, %d and back %d of %s and %s", what, c1, c2, back,
                 Shown(m).c_str(), Shown(om).c_str());
      }
      // A text that ends in a lone lead byte is left out of the comparison with the platform's
      // order; the checks above still hold for it.
      if (!EndsInLoneLead(m) && !EndsInLoneLead(om)) {
        const unsigned char* x = reinterpret_cast<const unsigned char*>(m.c_str());
        const unsigned char* y = reinterpret_cast<const unsigned char*>(om.c_str());
        if (Sign(c1) != Sign(_mbscmp(x, y)) ||
            Sign(b.CompareIgnoreCase(o.Text())) != Sign(_mbsicmp(x, y))) {
          Mismatch(lost, "%s: not the platform's order for %s and %s", what, Shown(m).c_str(),
                   Shown(om).c_str());
        }
      }
      // A text and its own mapping to the other case compare equal without regard to case.
      const std::string upper = MappedKeepingLoneLead(m, _mbsupr);
      if (b.CompareIgnoreCase(m.c_str()) != 0) {
        Mismatch(lost, "%s: CompareIgnoreCase with its own text is not 0 for %s", what,
                 Shown(m).c_str());
      }
      if (b.CompareIgnoreCase(upper.c_str()) != 0) {
        Mismatch(lost, "%s: %s and %s differ without regard to case", what, Shown(m).c_str(),
                 Shown(upper).c_str());
      }
      break;
    }
    case 39: {
      // A string resource of the run's module.
      const UINT id = strings_.first + in_.Below(4);
      // An id without an entry stands for a missing string, which must load as an empty text.
      const auto found = strings_.texts.find(id);
      const std::string expected = found != strings_.texts.end() ? found->second : "";
      if (in_.Flag()) b.SetModule(strings_.module);
      // The library's own module, which a buffer without one of its own reads.
      SetTextResourceModule(in_.Flag() ? strings_.module : nullptr);
      // Read before the load, because a buffer without a module takes over the library's during it
      // and the checks below need to know which case this was.
      const HMODULE module = b.GetModule();
      const int result = b.LoadResourceText(id);
      if (module == nullptr && TextResourceModule() == nullptr) {
        // Neither the buffer nor the library has a module: nothing changes.
        if (result != 0) Mismatch(lost, "%s: a load without a module gave %d", what, result);
        break;
      }
      if (module == nullptr && b.GetModule() != TextResourceModule()) {
        Mismatch(lost, "%s: the buffer did not keep the library's module", what);
      }
      // Under refusal two outcomes pass: 0 with an empty text, or 1 with the old text still in
      // place. Anything else is judged like a normal load, where 1 goes with a text and 0 with
      // none.
      if (refused && result == 0 && std::string(b.Text()).empty()) {
        m.clear();
        break;
      }
      if (refused && result == 1 && std::string(b.Text()) == m) break;
      m = expected;
      if (result != (expected.empty() ? 0 : 1)) {
        Mismatch(lost, "%s: LoadResourceText gave %d", what, result);
      }
      break;
    }
    case 40: {
      // The manager's switches, in their fixed order.
      const DWORD flags = in_.Word();
      const int code = process_control::AppendLaunchSwitches(flags, &b);
      std::string switches;
      const struct {
        DWORD flag;
        DWORD unless;
        const char* text;
      } kSwitches[] = {{TD_LAUNCH_D, 0, " -d"},   {TD_LAUNCH_R, TD_LAUNCH_D, " -r"},
                       {TD_LAUNCH_V, 0, " -v"},   {TD_LAUNCH_L1, 0, " -l1"},
                       {TD_LAUNCH_L2, 0, " -l2"}, {TD_LAUNCH_C, 0, " -c"},
                       {TD_LAUNCH_IC, 0, " -ic"}};
      for (const auto& s : kSwitches) {
        // unless lets one flag silence another: with both TD_LAUNCH_D and TD_LAUNCH_R set, only "
        // -d" is added.
        if ((flags & s.flag) != 0 && (flags & s.unless) == 0) switches += s.text;
      }
      if (code == kTextOk) {
        m += switches;
      } else {
        // Refused part way: the switches that went in are a head of the whole.
        const std::string got = b.Text();
        // The order of the tests matters: the first comparison also fails when got is shorter than
        // m, which keeps the second from starting past its end. With m "x" and got "x -d", the
        // remainder " -d" must begin the expected switches.
        if (!refused || got.compare(0, m.size(), m) != 0 ||
            switches.compare(0, got.size() - m.size(), got, m.size(), std::string::npos) != 0) {
          Mismatch(lost, "%s: switches %s after a failure %d", what, Shown(got).c_str(), code);
        }
        m = got;
      }
      break;
    }
    case 41: {
      // Formatting, against what the run-time library makes of the same format (the format
      // target goes further).
      const std::string s = text(600), s2 = text(300);
      const int number = static_cast<int>(in_.Word());
      const int width = in_.Between(0, 600);
      const char ch = static_cast<char>(in_.Between(0x21, 0x7E));
      const unsigned form = in_.Below(6);
      std::snprintf(what, sizeof what, "step %d, operation %u on buffer %d, format %u", step, op, i,
                    form);
      std::string expected;
      switch (form) {
        case 0:
          Format(b, "%s", s.c_str());
          expected = Formatted("%s", s.c_str());
          break;
        case 1:
          Format(b, "%s|%d|%c|%s", s.c_str(), number, ch, s2.c_str());
          expected = Formatted("%s|%d|%c|%s", s.c_str(), number, ch, s2.c_str());
          break;
        case 2:
          Format(b, "%*s:%-*d", width, s2.c_str(), width, number);
          expected = Formatted("%*s:%-*d", width, s2.c_str(), width, number);
          break;
        case 3:
          Format(b, "%.*s%08X%%", width, s.c_str(), number);
          expected = Formatted("%.*s%08X%%", width, s.c_str(), number);
          break;
        case 4:
          Format(b, "%u %i %x %o %5.2s", number, number, number, number, s2.c_str());
          expected = Formatted("%u %i %x %o %5.2s", number, number, number, number, s2.c_str());
          break;
        default:
          // Its own text among the arguments.
          expected = Formatted("%*s|%d|%.3s", width, s2.c_str(), number, m.c_str());
          Format(b, "%*s|%d|%.3s", width, s2.c_str(), number, b.Text());
          break;
      }
      if (refused) {
        // Formatting reports no result here, so after a refusal any sound text is accepted.
        if (!Resync(i, what)) return false;
      } else {
        m = expected;
      }
      break;
    }
    case 42: {
      const int n = in_.Between(-5, 1500);
      // Must leave the text alone, so the model is not touched and Check confirms it. Without a
      // refusal, sizes of zero or less have to succeed as well.
      const int result = b.Reserve(n);
      b.NoOp();
      if (b.GetLength() != len) Mismatch(lost, "%s: GetLength %d of %d", what, b.GetLength(), len);
      if (result == kTextOk && b.Capacity() < n)
        Mismatch(lost, "%s: Reserve(%d) left %d", what, n, b.Capacity());
      if (result != kTextOk && !refused)
        Mismatch(lost, "%s: Reserve(%d) failed with %d", what, n, result);
      break;
    }
    case 43: {
      // A new buffer in place of this one, by one of the constructors. Construction never
      // fails: without memory the buffer starts empty, without a block.
      const std::string s = text(600);
      // The new buffer is finished before the old one is destroyed, because o may be the very
      // buffer being replaced and is read by the copy.
      TextBuffer* made;
      std::string model;
      switch (in_.Below(4)) {
        case 0: made = new TextBuffer; break;
        case 1:
          made = new TextBuffer(o);
          model = om;
          break;
        case 2:
          made = new TextBuffer(s.c_str());
          model = s;
          break;
        default: made = new TextBuffer(in_.Between(-5, 1500)); break;
      }
      if (refused && made->Capacity() == 0) model.clear();
      buffers_[i].reset(made);
      m = model;
      break;
    }
    case 44: {
      // Refused locks as well: the model no longer says what the text is, only that it is a
      // text inside its block.
      memory_.Refuse(MemoryCall::kLock, ERROR_NOT_ENOUGH_MEMORY);
      const std::string s = text(400);
      switch (in_.Below(4)) {
        case 0: b.SetText(s.c_str()); break;
        case 1: b.AppendText(s.c_str()); break;
        case 2: b.Fit(in_.Between(-1, 700)); break;
        default: b.Reserve(in_.Between(1, 900)); break;
      }
      // Lifted before the step goes on, since the refusal would otherwise last into the operations
      // that follow.
      memory_.Allow(MemoryCall::kLock);
      if (!Resync(i, what)) return false;
      break;
    }
    default: {
      const int n = in_.Between(-2, 700);
      b.Resize(n);
      // n includes the terminator: 10 bytes after Resize(5) keep 4.
      if (n >= 1 && len > n - 1) m.resize(static_cast<size_t>(n - 1));
      // The exact size is demanded only of a buffer that already had a block; one without is not
      // held to it.
      if (!refused && cap != 0 && n >= 1 && b.Capacity() != n)
        Mismatch(lost, "%s: Resize(%d) left %d", what, n, b.Capacity());
      if ((refused || n < 1) && !Resync(i, what)) return false;
      break;
    }
  }
  // Ended before the check, so that the afterStep hook and the next step find memory available
  // again.
  growth.End();
  // Operation 43 is left out because it put a new buffer in place, whose text is fully known.
  if (lost && op != 43 && !Resync(i, what)) return false;
  return Check(what);
}

// Gives the number of steps that completed; the one that ended the run is not counted. The run
// also stops when the choices are used up.
int TextModel::Run(int steps) {
  int step = 0;
  while (step < steps && !in_.Empty() && Step(step)) ++step;
  // The buffers go first, so that a block still alive afterwards has no owner. They are not made
  // anew, so a model serves for a single run.
  for (auto& b : buffers_) b.reset();
  if (!broken_ && memory_.LiveBlocks() != 0) {
    Broken("%d blocks left behind", memory_.LiveBlocks());
  }
  return step;
}

}  // namespace test_support
