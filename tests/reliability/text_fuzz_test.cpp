// TextBuffer driven with random operations on random texts of the ANSI code page (run in 1252
// and in 932, and under Wine's heap checking), each result compared with a plain model of the
// text it must hold. Every block goes through the memory double, which also refuses allocations
// now and then: after every operation each buffer's text sits in a live, locked block large
// enough for it, and no block is left that no buffer owns.
#include <windows.h>
#include <mbctype.h>
#include <mbstring.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memory_double.h"
#include "seeded_random.h"
#include "text/text_buffer.h"

namespace {

using reliability::SeededRandom;
using test_support::MemoryCall;
using test_support::MemoryDouble;

// ---------------------------------------------------------------------------------------------
// Refusals of the memory double.

// Refuses allocations and re-allocations for the length of one operation.
class Refusal {
 public:
  Refusal(MemoryDouble& memory, bool on) : memory_(memory), on_(on) {
    if (on) RefuseGrowth(memory, true);
  }
  // Lifts the refusal even when none was set, so growth is allowed again however Step or Remake
  // leaves its scope.
  ~Refusal() { RefuseGrowth(memory_, false); }
  Refusal(const Refusal&) = delete;
  Refusal& operator=(const Refusal&) = delete;
  bool On() const { return on_; }

  // Static, so that the second test can switch refusals without a scope. Both calls go together,
  // because a buffer may grow through either one.
  static void RefuseGrowth(MemoryDouble& memory, bool on) {
    for (MemoryCall call : {MemoryCall::kAllocate, MemoryCall::kReallocate}) {
      if (on) memory.Refuse(call, ERROR_NOT_ENOUGH_MEMORY);
      else memory.Allow(call);
    }
  }

 private:
  MemoryDouble& memory_;
  bool on_;
};

// ---------------------------------------------------------------------------------------------
// Characters of the code page, as the CRT's multibyte routines and CharNextA see them.

bool Lead(char c) { return _ismbblead(static_cast<unsigned char>(c)) != 0; }

// Bytes of the character at p of a zero-terminated text.
int CharLen(const std::string& s, size_t p) { return (Lead(s[p]) && p + 1 < s.size()) ? 2 : 1; }

// Tests the bytes themselves and asks no locale: a high byte such as 0xA0 is not white here,
// whatever the code page.
bool White(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// Byte offset reached by advancing index characters with CharNextA; stops at the terminator.
size_t Advance(const std::string& s, int index) {
  // The index counts characters and the result counts bytes. In 932 the text 'a', 0x81 0x40, 'b'
  // with index 2 gives 1 + 2 = 3, the place of 'b'. An index of 0 or below gives 0, and one past
  // the end gives s.size(), which callers test for before they read a character.
  size_t p = 0;
  for (int i = 0; i < index && p < s.size(); ++i)
    p += (IsDBCSLeadByte(static_cast<BYTE>(s[p])) && p + 1 < s.size()) ? 2 : 1;
  return p < s.size() ? p : s.size();
}

// Walks the set by characters, so that a trail byte is not taken for a member: in 932 a set
// holding 0x81 0x5C does not hold the backslash, 0x5C. A lead byte alone at the end of the set
// counts as a single and matches itself.
bool SetHoldsSingle(const std::string& set, char c) {
  for (size_t q = 0; q < set.size(); q += CharLen(set, q))
    if (CharLen(set, q) == 1 && set[q] == c) return true;
  return false;
}

// What the platform's bounded copy leaves of count bytes from start.
std::string BoundedCopy(const std::string& s, size_t start, int count) {
  std::vector<unsigned char> out(static_cast<size_t>(count) + 1, 0);
  // A text shorter than count is padded with zeros, and one that fills count gets no terminator
  // from the routine, hence the extra byte set below. What becomes of a double-byte character that
  // count would split is left to the routine, so the model follows the platform there.
  _mbsnbcpy(out.data(), reinterpret_cast<const unsigned char*>(s.c_str()) + start,
            static_cast<size_t>(count));
  out[count] = 0;
  return reinterpret_cast<const char*>(out.data());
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

// Zero and lead bytes get a fifth of the draws each, since an operation given one character treats
// zero as no character and may meet half a pair.
char RandomChar(SeededRandom& r) {
  switch (r.Below(5)) {
    case 0: return '\0';
    case 1: return ' ';
    case 2: return LeadByte(r);
    case 3: return static_cast<char>(r.Between(0x80, 0xFF));
    default: return static_cast<char>(r.Between(0x21, 0x7E));
  }
}

std::string Formatted(const char* format, ...) {
  va_list arguments, measure;
  va_start(arguments, format);
  // Measuring uses up an argument list, so it works on a copy and the original stays fresh for the
  // writing pass.
  va_copy(measure, arguments);
  int needed = _vscprintf(format, measure);
  va_end(measure);
  // One byte more than needed leaves room for the terminator, which the last resize drops again. A
  // format that measures as 0 or as an error (negative) gives an empty string.
  std::string out(static_cast<size_t>(needed > 0 ? needed : 0) + 1, '\0');
  if (needed > 0) _vsnprintf(&out[0], out.size(), format, arguments);
  va_end(arguments);
  out.resize(static_cast<size_t>(needed > 0 ? needed : 0));
  return out;
}

void Format(TextBuffer& buffer, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  buffer.FormatList(format, arguments);
  va_end(arguments);
}

// ---------------------------------------------------------------------------------------------
// The run.

constexpr int kPool = 4;
constexpr int kMismatchesShown = 10;  // differences reported before a run gives up

// Reports a text that differs from what the model expects; the run goes on with the text the
// buffer holds.
#define FUZZ_MISMATCH() ++mismatches_, ADD_FAILURE()

// Runs the buffers beside their models: buffers_[i] must always hold models_[i]. Run calls Step,
// now and then after Remake; Step applies one operation to a buffer and works out the same change
// on its model, then CheckAll has Compare look at the whole pool, so that damage to a buffer the
// operation did not name shows at once.
class TextFuzz {
 public:
  TextFuzz(MemoryDouble& memory, uint64_t seed) : memory_(memory), random_(seed) {
    for (int i = 0; i < kPool; ++i) {
      buffers_[i].reset(new TextBuffer);
      models_[i].clear();
    }
  }

  // Checks one buffer against its model and the memory table. A text that differs from its
  // model is reported and counted, and the run goes on; a text outside its block ends the run.
  enum Check { kSame, kDiffers, kBroken };
  Check Compare(const TextBuffer& b, const std::string& model, const char* what) {
    const char* text = b.Text();
    if (text == nullptr) {
      ADD_FAILURE() << what << ": Text() is null";
      return kBroken;
    }
    std::string got(text);
    bool differs = false;
    // IsEmpty must be exactly 1 or 0, not just nonzero or zero.
    if (got != model || b.Length() != static_cast<int>(model.size()) ||
        b.IsEmpty() != (model.empty() ? 1 : 0)) {
      FUZZ_MISMATCH() << what << ": holds \"" << Printable(got) << "\" (Length " << b.Length()
                      << ", IsEmpty " << b.IsEmpty() << "), model \"" << Printable(model) << "\"";
      // A Length that disagrees with the buffer's own text means inconsistent state, not just a
      // wrong result. With the model "abc", a buffer holding "ab" with Length 2 differs; one
      // holding "ab" with Length 3 is broken.
      if (b.Length() != static_cast<int>(got.size())) return kBroken;
      differs = true;
    }
    // Every buffer without a block shows this one shared text, so a byte written to it would turn
    // up in all of them.
    if (EmptyText[0] != '\0') {
      ADD_FAILURE() << what << ": EmptyText was written";
      return kBroken;
    }
    if (b.Capacity() == 0) {
      if (text != EmptyText) {
        ADD_FAILURE() << what << ": no block, but Text() is not EmptyText";
        return kBroken;
      }
      return differs ? kDiffers : kSame;
    }
    // Equality fails too, since the terminator needs a byte: a block of 64 holds a text of 63 at
    // most.
    if (static_cast<int>(model.size()) >= b.Capacity()) {
      ADD_FAILURE() << what << ": a text of " << model.size() << " bytes in a block of "
                    << b.Capacity();
      return kBroken;
    }
    const MemoryDouble::Block* block = memory_.BlockAt(text);
    if (block == nullptr) {
      ADD_FAILURE() << what << ": Text() lies in no live block";
      return kBroken;
    }
    // A movable block may move once its last lock is gone, so the text pointer holds good only
    // while the count is above 0.
    if (block->locks == 0) {
      ADD_FAILURE() << what << ": Text() lies in a block that holds no lock";
      return kBroken;
    }
    // The buffer may claim less than it asked for, but not more: a later write up to Capacity()
    // would run past the block.
    if (block->asked < static_cast<SIZE_T>(b.Capacity())) {
      ADD_FAILURE() << what << ": capacity " << b.Capacity() << " in a block of " << block->asked;
      return kBroken;
    }
    return differs ? kDiffers : kSame;
  }

  // The text with bytes outside printable ASCII in hex; a long one by its start and its end,
  // where a lead byte standing alone shows.
  static std::string Printable(const std::string& s) {
    auto hex = [](const std::string& part) {
      std::string out;
      // Read as unsigned, so that a high byte prints as two digits, \x81, and not sign-extended.
      for (unsigned char c : part) {
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char text[8];
          snprintf(text, sizeof text, "\\x%02X", c);
          out += text;
        }
      }
      return out;
    };
    if (s.size() <= 60) return hex(s);
    return hex(s.substr(0, 40)) + "...(" + std::to_string(s.size()) + " bytes)..." +
           hex(s.substr(s.size() - 12));
  }

  bool CheckAll(const char* op) {
    int owned = 0;
    for (int i = 0; i < kPool; ++i) {
      std::string what = std::string(op) + ", buffer " + std::to_string(i);
      Check check = Compare(*buffers_[i], models_[i], what.c_str());
      if (check == kBroken) return false;
      // Adopts the text the buffer really holds, so that one wrong result is not reported again at
      // every later step.
      if (check == kDiffers) models_[i] = buffers_[i]->Text();
      if (buffers_[i]->Capacity() != 0) ++owned;
    }
    // Each buffer with a capacity owns exactly one block. With three such buffers, 4 live blocks
    // mean one was lost and 2 mean one was freed or shared. Temporary buffers count as well, so
    // Step must have destroyed its own before this runs.
    if (memory_.LiveBlocks() != owned) {
      ADD_FAILURE() << op << ": " << memory_.LiveBlocks() << " live blocks, " << owned
                    << " owned by the buffers";
      return false;
    }
    return true;
  }

  // A text that is sometimes null.
  const char* MaybeNull(const std::string& s) { return random_.Percent(8) ? nullptr : s.c_str(); }

  // Takes the buffer's text as the model after an operation whose exact outcome the model
  // leaves to the platform, once its plausibility has been checked.
  void Resync(int i) { models_[i] = buffers_[i]->Text(); }

  // One random operation on buffer i; false after a reported difference.
  bool Step(int step) {
    const int i = static_cast<int>(random_.Below(kPool));
    const int j = static_cast<int>(random_.Below(kPool));  // the other buffer; may be i
    TextBuffer& b = *buffers_[i];
    TextBuffer& o = *buffers_[j];
    std::string& m = models_[i];
    // A copy, not a reference: when j is i, m changes while the old text is still needed as the
    // operand.
    const std::string om = models_[j];
    const int len = static_cast<int>(m.size());
    // Capacity before the operation, for the cases that must leave the block alone or that depend
    // on its size.
    const int cap = b.Capacity();
    const std::string s = RandomText(random_);
    const std::string s2 = RandomText(random_, 300);
    // Stays in force to the end of the step, so temporary buffers made by an operation meet the
    // refusal as well.
    Refusal refusal(memory_, random_.Percent(4));
    const bool refused = refusal.On();
    // For the operations that drop the result code: with allocations refused, the text is
    // either the expected one or the old one.
    auto either = [&](const std::string& expected) {
      // Must be called after the operation. It only picks the model; a wrong text is reported by
      // CheckAll at the end of the step.
      std::string got = b.Text();
      if (refused && got == m) return;
      m = expected;
    };
    const uint32_t op = random_.Below(40);
    ++counts_[op];
    char what[64];
    snprintf(what, sizeof what, "step %d, operation %u on buffer %d (other %d)", step, op, i, j);

    switch (op) {
      case 0: {
        const char* p = MaybeNull(s);
        // 0 is success. After any other result the model keeps the old text, so a failed call must
        // have left the buffer's text unchanged.
        if (b.SetText(p) == 0) m = p != nullptr ? s : "";
        break;
      }
      case 1:
        if (b.SetFrom(o) == 0) m = om;
        break;
      case 2: {
        const char* p = MaybeNull(s);
        if (b.AppendText(p) == 0 && p != nullptr) m += s;
        break;
      }
      case 3: {
        const char* a = MaybeNull(s2);
        const char* c = MaybeNull(s);
        if (b.SetJoined(a, c) == 0) m = std::string(a ? a : "") + (c ? c : "");
        break;
      }
      case 4: {
        const char* p = MaybeNull(s);
        b.AssignText(p);
        // Emptying needs no memory, so it must work under a refusal too, and the buffer keeps its
        // block.
        if (p == nullptr || s.empty()) {
          m.clear();
          if (b.Capacity() != cap)
            FUZZ_MISMATCH() << what << ": AssignText(empty) changed the block";
        } else {
          either(s);
        }
        break;
      }
      case 5: {
        // A pointer into the buffer's own text: the rest of the text moves to the front.
        int k = random_.Between(0, len);
        // Source and target overlap: "abcde" with k = 2 becomes "cde". k counts bytes and may land
        // on a trail byte. Nothing has to grow, so the exact result is expected even when
        // allocations are refused.
        b.AssignText(b.Text() + k);
        m = (k == len) ? std::string() : m.substr(k);
        break;
      }
      case 6:
        b.Assign(o);
        either(om);
        break;
      case 7: {
        const char* p = MaybeNull(s);
        b.Append(p);
        if (p != nullptr) either(m + s);
        break;
      }
      case 8:
        // The buffer's own text appended to itself: the block may move while it is read.
        b.Append(b.Text());
        either(m + m);
        break;
      case 9:
        b.AppendBuffer(o);
        either(m + om);
        break;
      case 10: {
        char ch = RandomChar(random_);
        b.AppendChar(ch);
        // A zero character adds nothing. A lead byte added here may form a pair with whatever a
        // later step appends; the model, kept in bytes, needs no special care for that.
        if (ch != '\0') either(m + ch);
        break;
      }
      case 11: {
        char ch = RandomChar(random_);
        b.SetChar(ch);
        either(ch != '\0' ? std::string(1, ch) : std::string());
        break;
      }
      case 12:
        // Release(0) must behave like Clear: the text goes and the block stays.
        if (random_.Percent(50)) b.Clear();
        else b.Release(0);
        m.clear();
        if (b.Capacity() != cap) FUZZ_MISMATCH() << what << ": Clear changed the block";
        break;
      case 13:
        b.Release(1);
        m.clear();
        if (b.Capacity() != 0) FUZZ_MISMATCH() << what << ": Release(1) kept a block";
        break;
      case 14: {
        // Direct writing: at most n bytes, the terminator included, then unlock.
        int n = random_.Percent(10) ? random_.Between(-2, 0) : random_.Between(1, 1200);
        char* p = b.LockBuffer(n);
        if (n <= 0) {
          if (p != b.Text()) FUZZ_MISMATCH() << what << ": LockBuffer(" << n << ") moved the text";
        } else if (p == nullptr) {
          if (!refused) FUZZ_MISMATCH() << what << ": LockBuffer(" << n << ") failed";
          // No lock was granted, so UnlockBuffer is skipped; the model keeps the old text for
          // CheckAll to compare.
          break;
        } else {
          // Ends the run before anything is written, as the copy below may fill all n bytes.
          if (b.Capacity() < n) {
            FUZZ_MISMATCH() << what << ": LockBuffer(" << n << ") left a block of " << b.Capacity();
            return false;
          }
          std::string w = RandomText(random_, n - 1);
          if (static_cast<int>(w.size()) > n - 1) w.resize(n - 1);
          // One time in ten the text fills the block to the last byte asked for: n - 1 letters and
          // the terminator.
          if (random_.Percent(10)) w = std::string(n - 1, 'w');
          memcpy(p, w.c_str(), w.size() + 1);
          m = w;
        }
        // -1 keeps the text up to its terminator. Any other value is a count of characters, and
        // the model takes -2 and -3 as 0, which empties the text.
        int k = random_.Percent(60) ? -1 : random_.Between(-3, static_cast<int>(m.size()) + 3);
        b.UnlockBuffer(k);
        // k is held against the size in bytes, but Advance counts characters. "ab" and a pair make
        // 4 bytes and 3 characters: k = 3 passes this test, Advance gives 4, and the text stays
        // whole.
        if (k != -1 && k < static_cast<int>(m.size())) {
          size_t at = Advance(m, k);
          if (at < m.size()) m.resize(at);
        }
        break;
      }
      case 15: {
        int n = random_.Percent(15) ? -1 : random_.Between(0, cap + 100);
        char* p = b.Fit(n);
        if (p == nullptr && !refused && n > 0)
          FUZZ_MISMATCH() << what << ": Fit(" << n << ") failed";
        // A size below the text's length cuts it in bytes: 40 bytes with n = 10 leave the first
        // 10. With -1, or a size the text fits in, the text must survive whole.
        if (len == 0) m.clear();
        else if (n != -1 && n <= cap && n < len) m.resize(n);
        break;
      }
      case 16: {
        int index = random_.Between(-2, len + 2);
        char expected = 0;
        // The index counts characters, so one below len can still lie past the last character; 0
        // is expected then. A negative index stands for the first character.
        if (index < len) {
          size_t at = Advance(m, index);
          if (at < m.size()) expected = m[at];
        }
        char got = b.CharAt(index);
        if (got != expected)
          FUZZ_MISMATCH() << what << ": CharAt(" << index << ") gave " << int(got) << ", not "
                          << int(expected);
        break;
      }
      case 17: {
        int index = random_.Between(-2, len + 2);
        char ch = RandomChar(random_);
        b.SetCharAt(index, ch);
        if (index < len) {
          size_t at = Advance(m, index);
          if (at < m.size()) {
            // Only the byte at the character's start changes. In 932, setting 'A' on the pair 0x81
            // 0x40 leaves "A@", the old trail byte now standing by itself.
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
        // Fills expected through the capture while it makes the library's result, so expected may
        // be read only after the call.
        auto extract = [&]() -> TextBuffer {
          if (op == 18) {
            int count = random_.Between(-2, len + 3);
            if (len != 0 && count > 0) expected = BoundedCopy(m, 0, count > len ? len : count);
            return b.Head(count);
          }
          if (op == 19) {
            int count = random_.Between(-2, len + 3);
            // Plain bytes, unlike Head and Middle: "abcde" with 2 gives "de", and the result may
            // begin with a trail byte.
            if (len != 0 && count > 0) expected = m.substr(count >= len ? 0 : len - count);
            return b.Tail(count);
          }
          int start = random_.Between(0, len);
          int count = random_.Between(-1, len + 3);
          TextBuffer extracted(b.Middle(start, count));
          // Middle was given the raw count; only the model's is clamped. In a text of 10 with
          // start 7, a count of 5 becomes 3, and so does -1, which means up to the end.
          if (count == -1 || count > len - start) count = len - start;
          if (count > 0) expected = BoundedCopy(m, start, count);
          return extracted;
        };
        TextBuffer result(extract());
        std::string got = result.Text();
        // With memory refused the result may be empty instead, but not partly filled.
        if (refused && got.empty()) expected.clear();
        if (Compare(result, expected, what) == kBroken) return false;
        break;
      }
      case 21: {
        TextBuffer rest((b.SplitFirstWord()));
        std::string expectedRest;
        // A text that is empty or begins with white space is not split: the buffer keeps it and
        // the rest is empty. Otherwise "ab  cd e" leaves "ab" in the buffer and returns "cd e",
        // the white space between them dropped.
        if (!m.empty() && !White(m[0])) {
          size_t p = 0;
          while (p < m.size() && !(CharLen(m, p) == 1 && White(m[p]))) p += CharLen(m, p);
          expectedRest = m.substr(p);
          size_t q = 0;
          while (q < expectedRest.size() && CharLen(expectedRest, q) == 1 && White(expectedRest[q]))
            ++q;
          expectedRest = expectedRest.substr(q);
          // The buffer is cut to its first word even under a refusal, when the returned rest may
          // come back empty.
          m.resize(p);
        }
        if (refused && std::string(rest.Text()).empty()) expectedRest.clear();
        if (Compare(rest, expectedRest, what) == kBroken) return false;
        break;
      }
      case 22:
      case 23:
      case 24: {
        // Trailing trims: the run of matching characters that reaches the end goes.
        char c = RandomChar(random_);
        std::string set = RandomText(random_, 6);
        // The white space and set trims take single-byte characters only. The trim by one
        // character compares just the first byte, so in 932 a c of 0x81 takes away the whole pair
        // 0x81 0x40.
        auto matches = [&](size_t p) {
          if (op == 22) return CharLen(m, p) == 1 && White(m[p]);
          if (op == 23) return c != '\0' && m[p] == c;
          return CharLen(m, p) == 1 && SetHoldsSingle(set, m[p]);
        };
        // Walks forward, because character boundaries can only be told from the start of the text.
        // Each character that does not match resets the run, so what is left reaches the end: for
        // "a b  " the run begins at 1, is reset by 'b', begins again at 3, and "a b" remains.
        size_t run = std::string::npos;
        for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
          if (!matches(p)) run = std::string::npos;
          else if (run == std::string::npos) run = p;
        }
        if (op == 22) b.TrimTrailingSpace();
        else if (op == 23) b.TrimTrailingChar(c);
        else b.TrimTrailingAny(set.c_str());
        if (run != std::string::npos) m.resize(run);
        break;
      }
      case 25:
      case 26:
      case 27: {
        char c = RandomChar(random_);
        std::string set = RandomText(random_, 6);
        auto matches = [&](size_t p) {
          if (op == 25) return CharLen(m, p) == 1 && White(m[p]);
          if (op == 26) return c != '\0' && m[p] == c;
          return CharLen(m, p) == 1 && SetHoldsSingle(set, m[p]);
        };
        // Ends at the first character that does not match, or at the end of the text, which then
        // becomes empty.
        size_t p = 0;
        while (p < m.size() && matches(p)) p += CharLen(m, p);
        if (op == 25) b.TrimLeadingSpace();
        else if (op == 26) b.TrimLeadingChar(c);
        else b.TrimLeadingAny(set.c_str());
        m = m.substr(p);
        break;
      }
      case 28:
      case 29: {
        char c = RandomChar(random_);
        int expected = -1;
        // A search for zero finds the terminator, at len. The exception is FindChar on an empty
        // text, which gives -1 where FindLastChar gives 0.
        if (c == '\0') {
          expected = (op == 28 && len == 0) ? -1 : len;
        } else {
          for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
            // A trail byte equal to c is no hit, and a lead byte is found only where it stands
            // alone. For 'a' in "abca" the first search stops at 0 and the last one goes on to 3.
            if (CharLen(m, p) == 1 && m[p] == c) {
              expected = static_cast<int>(p);
              if (op == 28) break;
            }
          }
        }
        int got = op == 28 ? (random_.Percent(50) ? b.FindChar(c) : b.FindCharAgain(c))
                           : b.FindLastChar(c);
        if (got != expected)
          FUZZ_MISMATCH() << what << (op == 28 ? ": FindChar(" : ": FindLastChar(") << int(c)
                          << ") gave " << got << ", not " << expected << ", in \"" << Printable(m)
                          << "\"";
        break;
      }
      case 30:
      case 31: {
        // The search result must be -1 or a character boundary where the text matches.
        std::string needle = random_.Percent(50) && len > 0
                                 ? m.substr(random_.Between(0, len - 1), random_.Between(1, 4))
                                 : RandomText(random_, 4);
        // -1 is accepted for any needle: one cut from the text by bytes may begin on a trail byte,
        // where no character starts.
        int got;
        if (op == 30) {
          got = b.FindText(random_.Percent(5) ? nullptr : needle.c_str());
        } else {
          TextBuffer other(needle.c_str());
          got = random_.Percent(50) ? b.FindBuffer(other) : b.FindBufferAgain(other);
        }
        if (needle.empty() || len == 0) {
          if (got != -1) FUZZ_MISMATCH() << what << ": found an empty text at " << got;
        } else if (got != -1 && !AtBoundary(m, got, needle)) {
          FUZZ_MISMATCH() << what << ": found at " << got << " where it does not stand";
        }
        break;
      }
      case 32: {
        std::string set = RandomText(random_, 6);
        int got = b.FindAnyOf(set.c_str());
        // The range is tested first, since IsBoundary must not be asked about a place past the
        // text.
        if (got != -1 && (got < 0 || got >= len || !IsBoundary(m, got)))
          FUZZ_MISMATCH() << what << ": FindAnyOf gave " << got << " in \"" << Printable(m)
                          << "\" (" << len << " bytes)";
        break;
      }
      case 33:
      case 34: {
        std::string set = RandomText(random_, 6);
        TextBuffer span(op == 33 ? b.HeadWhileIn(set.c_str()) : b.HeadUntilAny(set.c_str()));
        std::string got = span.Text();
        // Which characters belong to the span is not modelled. It must be a head of the text, and
        // an empty one passes.
        if (got.size() > m.size() || m.compare(0, got.size(), got) != 0)
          FUZZ_MISMATCH() << what << ": a span that is not a head of the text";
        break;
      }
      case 35:
      case 36: {
        if (op == 35) b.ToUpper();
        else b.ToLower();
        if (b.Length() != len) FUZZ_MISMATCH() << what << ": case mapping changed the length";
        Resync(i);
        break;
      }
      case 37: {
        b.Reverse();
        int got = b.Length();
        // One byte fewer is accepted beside the same length; the reversed text itself is then
        // taken over as the model.
        if (got != len && got != len - 1)
          FUZZ_MISMATCH() << what << ": Reverse made " << got << " of " << len;
        Resync(i);
        break;
      }
      case 38: {
        // Comparisons: equal exactly when the texts are.
        bool same = m == om;
        int c1 = b.Compare(o.Text());
        int c2 = b.CompareBuffer(o);
        // Only zero or nonzero is checked; the sign, and so the sort order, is left open.
        if ((c1 == 0) != same || (c2 == 0) != same)
          FUZZ_MISMATCH() << what << ": Compare and CompareBuffer of "
                          << (same ? "equal" : "different") << " texts gave " << c1 << ", " << c2
                          << " for \"" << Printable(m) << "\"";
        if (b.CompareIgnoreCase(m.c_str()) != 0)
          FUZZ_MISMATCH() << what << ": CompareIgnoreCase with its own text is not 0 for \""
                          << Printable(m) << "\"";
        break;
      }
      case 39: {
        // Formatting, against what the run-time library makes of the same format.
        int number = static_cast<int>(random_.Next());
        int width = random_.Between(0, 600);
        char ch = static_cast<char>(random_.Between(0x21, 0x7E));
        std::string expected;
        const uint32_t form = random_.Below(5);
        // Renamed before the calls, so that a difference found by CheckAll names the format too.
        snprintf(what, sizeof what, "step %d, operation %u on buffer %d, format %u", step, op, i,
                 form);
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
            // Two padded fields and a colon make at least 2 * width + 1 bytes, so a width of 600
            // gives 1201 or more.
            Format(b, "%*s:%-*d", width, s2.c_str(), width, number);
            expected = Formatted("%*s:%-*d", width, s2.c_str(), width, number);
            break;
          case 3:
            // The width is a precision here and cuts s: with 5, and s at least that long, the
            // result is 5 + 8 + 1 = 14 bytes.
            Format(b, "%.*s%08X%%", width, s.c_str(), number);
            expected = Formatted("%.*s%08X%%", width, s.c_str(), number);
            break;
          default:
            Format(b, "%u %i %x %o %5.2s", number, number, number, number, s2.c_str());
            expected = Formatted("%u %i %x %o %5.2s", number, number, number, number, s2.c_str());
            break;
        }
        // Under a refusal whatever text is left becomes the model, so CheckAll then tests only the
        // buffer's consistency and its memory.
        if (refused) Resync(i);
        else m = expected;
        break;
      }
    }
    // CheckAll stands first, so the memory is checked even in the step that reports the last
    // difference allowed.
    return CheckAll(what) && mismatches_ < kMismatchesShown;
  }

  // Steps from the start until it reaches or passes at; passing means at lies inside a pair. For
  // 'a' and a pair the boundaries are 0, 1 and 3, so 2 fails. Callers make sure first that at lies
  // within the text.
  static bool IsBoundary(const std::string& s, int at) {
    size_t p = 0;
    while (static_cast<int>(p) < at) p += CharLen(s, p);
    return static_cast<int>(p) == at;
  }
  static bool AtBoundary(const std::string& s, int at, const std::string& needle) {
    return at >= 0 && at < static_cast<int>(s.size()) && IsBoundary(s, at) &&
           s.compare(at, needle.size(), needle) == 0;
  }

  // Replaces buffer i by one made with a random constructor.
  void Remake() {
    int i = static_cast<int>(random_.Below(kPool));
    int j = static_cast<int>(random_.Below(kPool));
    std::string s = RandomText(random_);
    Refusal refusal(memory_, random_.Percent(4));
    TextBuffer* made;
    std::string model;
    switch (random_.Below(4)) {
      case 0: made = new TextBuffer; break;
      case 1:
        // j may be i, so the old buffer has to live until the copy is made; the reset below frees
        // it only then.
        made = new TextBuffer(*buffers_[j]);
        model = models_[j];
        break;
      case 2:
        made = new TextBuffer(s.c_str());
        model = s;
        break;
      // A buffer made from a size starts empty, for negative sizes too, so the model stays empty.
      default: made = new TextBuffer(random_.Between(-5, 1500)); break;
    }
    // Construction never fails: without memory the buffer starts empty, without a block.
    if (refusal.On() && made->Capacity() == 0) model.clear();
    buffers_[i].reset(made);
    models_[i] = model;
  }

  // Returns the number of steps that passed; fewer than asked for means that the run was stopped.
  int Run(int steps) {
    int done = 0;
    for (; done < steps; ++done) {
      if (random_.Percent(3)) Remake();
      if (!Step(done)) break;
    }
    // Frees the pool here, so that the caller can count the blocks left while this object still
    // exists. No step can follow, as the pointers are null.
    for (auto& b : buffers_) b.reset();
    return done;
  }

  const std::map<uint32_t, int>& Counts() const { return counts_; }

 private:
  MemoryDouble& memory_;
  // All draws of a run come from this one sequence, so adding, dropping or moving a draw changes
  // every later case of a given seed.
  SeededRandom random_;
  std::unique_ptr<TextBuffer> buffers_[kPool];
  std::string models_[kPool];
  // Holds an entry only for operations drawn at least once, so its size tells how many different
  // ones ran.
  std::map<uint32_t, int> counts_;
  int mismatches_ = 0;
};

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
  // Declared before fuzz, so that it outlives the buffers whose blocks it tracks.
  MemoryDouble memory;
  TextFuzz fuzz(memory, reliability::FuzzSeed("text operations", 0x7E47B0FF));
  int done = fuzz.Run(kSteps);
  printf(
      "[ cases    ] %d random operations on %d buffers in code page %u (%d allocations refused)\n",
      done, kPool, GetACP(), memory.RefusedCalls());
  EXPECT_EQ(done, kSteps);
  // With TDAPI_FUZZ_STEPS below 40 this cannot hold, as each step draws one operation.
  EXPECT_EQ(fuzz.Counts().size(), 40u) << "an operation was never drawn";
  EXPECT_EQ(memory.LiveBlocks(), 0) << memory.LiveBlocks() << " blocks left behind";
}

// Refused locks too, on top of refused allocations: the model no longer says what the text
// is, but no operation may crash, write past a block or lose one.
TEST(TextFuzz, RefusedLocksAndAllocationsNeverCrashOrLeak) {
  MemoryDouble memory;
  SeededRandom random(reliability::FuzzSeed("text with refused locks", 0x10C4ED));
  int operations = 0;
  for (int round = 0; round < 400; ++round) {
    // Made while nothing is refused, and destroyed at the end of each round, so a block still live
    // after the loop belongs to no buffer.
    TextBuffer a, b(RandomText(random).c_str()), c(random.Between(0, 600));
    for (int k = 0; k < 20; ++k, ++operations) {
      // Drawn anew for each operation and apart from the lock refusal, so about one operation in
      // 25 meets both.
      Refusal::RefuseGrowth(memory, random.Percent(20));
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
            // Fills all n bytes asked for, terminator included, so that a block that is too small
            // would be overrun here.
            memset(p, 'x', static_cast<size_t>(n - 1));
            p[n - 1] = '\0';
          }
          // Called even when LockBuffer gave null, unlike in the run against the model: an unlock
          // without a lock must do no harm either.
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
        case 8: Format(b, "%s%s", s.c_str(), a.Text()); break;
        default: a.Release(random.Between(0, 1)); break;
      }
      // Refusals last for one operation only; the checks below ask what state it left behind once
      // memory can be had again.
      memory.AllowAll();
      for (TextBuffer* t : {&a, &b, &c}) {
        ASSERT_NE(t->Text(), nullptr);
        ASSERT_EQ(static_cast<int>(strlen(t->Text())), t->Length());
        // After a refused lock a buffer may own a block and still show EmptyText. Its length is
        // then 0 by the check above, and there is no text to hold against the capacity.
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
