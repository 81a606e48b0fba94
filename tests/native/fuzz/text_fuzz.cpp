// TextBuffer driven by the input: a pool of buffers, and one operation after the other, each
// result compared with a model of the text on std::string, in code page 1252 or 932, with
// memory refused now and then and string resources of lengths around the loads' sizes. After
// every operation each buffer's text lies in a live locked block larger than the text, and
// every block belongs to a buffer; at the end none is left.
//
// Where the library hands a text to the platform (case mapping, reversal, the bounded copy of
// the extracts), the model applies the platform's rule (platform_rules.h) to its own text, so
// that what the library adds (a lead byte standing alone kept out of sight, the counts and
// positions) is what is checked.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "process_control/launch_switches.h"
#include "tdapi.h"
#include "text/text_buffer.h"
#include "text/text_memory.h"
#include "text/text_resource.h"

namespace {

using fuzz::Finding;
using fuzz::Shown;
namespace rules = platform_rules;

constexpr int kPool = 4;
constexpr int kSteps = 64;
constexpr size_t kLongest = 32768;

// ---- The memory seam's double: every call goes to the system; while refusing, allocations
// and re-allocations (and, when asked, locks) fail.

struct Refusals {
  bool grow = false;
  bool lock = false;
  int refused = 0;
};
Refusals g_refuse;

HGLOBAL Allocate(UINT flags, SIZE_T bytes) {
  if (g_refuse.grow) return ++g_refuse.refused, nullptr;
  return text::SystemMemoryCalls().allocate(flags, bytes);
}
HGLOBAL Reallocate(HGLOBAL block, SIZE_T bytes, UINT flags) {
  if (g_refuse.grow) return ++g_refuse.refused, nullptr;
  return text::SystemMemoryCalls().reallocate(block, bytes, flags);
}
void* Lock(HGLOBAL block) {
  if (g_refuse.lock) return ++g_refuse.refused, nullptr;
  return text::SystemMemoryCalls().lock(block);
}
BOOL Unlock(HGLOBAL block) { return text::SystemMemoryCalls().unlock(block); }
HGLOBAL Free(HGLOBAL block) { return text::SystemMemoryCalls().free(block); }
const text::MemoryCalls kCalls = {&Allocate, &Reallocate, &Lock, &Unlock, &Free};

// ---- Characters, as the code page in use makes them.

bool Lead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// Bytes of the character at p of s.
size_t CharLen(const std::string& s, size_t p) { return (Lead(s[p]) && p + 1 < s.size()) ? 2 : 1; }

bool White(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

bool Boundary(const std::string& s, size_t at) {
  size_t p = 0;
  while (p < at) p += CharLen(s, p);
  return p == at;
}

// The byte reached by advancing index characters; the terminator at most.
size_t Advance(const std::string& s, int index) {
  size_t p = 0;
  for (int i = 0; i < index && p < s.size(); ++i) p += CharLen(s, p);
  return p < s.size() ? p : s.size();
}

bool EndsInLoneLead(const std::string& s) {
  return !s.empty() && Lead(s.back()) && Boundary(s, s.size() - 1);
}

bool InSet(const std::string& set, const std::string& s, size_t p) {
  const size_t n = CharLen(s, p);
  for (size_t q = 0; q < set.size(); q += CharLen(set, q)) {
    if (CharLen(set, q) == n && set.compare(q, n, s, p, n) == 0) return true;
  }
  return false;
}

bool SingleInSet(const std::string& set, char c) {
  for (size_t q = 0; q < set.size(); q += CharLen(set, q)) {
    if (CharLen(set, q) == 1 && set[q] == c) return true;
  }
  return false;
}

// count bytes from start, never half of a character: a lead byte that would be the last byte
// copied is left out, as the platform's bounded copy leaves it.
std::string WholeHead(const std::string& s, size_t start, size_t count) {
  std::string out = s.substr(start, count);
  size_t p = 0;
  bool lead = false;
  for (; p < out.size(); ++p) lead = !lead && Lead(out[p]);
  if (lead) out.pop_back();
  return out;
}

// A platform routine applied to a copy of s.
std::string Mapped(const std::string& s, unsigned char* (*rule)(unsigned, unsigned char*)) {
  std::vector<unsigned char> b(s.begin(), s.end());
  b.push_back(0);
  rule(shim::CodePage(), b.data());
  return reinterpret_cast<const char*>(b.data());
}

int Sign(int v) { return (v > 0) - (v < 0); }

// ---- The run.

// A difference from the model, unless the buffer had lost its block's address before the
// operation (see lost in Step).
#define MISMATCH(...)                \
  do {                               \
    if (!lost) Finding(__VA_ARGS__); \
  } while (0)

class TextRun {
 public:
  explicit TextRun(fuzz::Input& in) : in_(in) {
    for (auto& b : buffers_) b.reset(new TextBuffer);
  }

  void Check(const char* what) {
    int owned = 0;
    for (int i = 0; i < kPool; ++i) {
      const TextBuffer& b = *buffers_[i];
      const char* text = b.Text();
      if (text == nullptr) Finding("%s, buffer %d: Text() is null", what, i);
      const std::string got = text;
      if (got != models_[i] || b.Length() != static_cast<int>(got.size()) ||
          b.IsEmpty() != (got.empty() ? 1 : 0)) {
        Finding("%s, buffer %d: holds %s (Length %d, IsEmpty %d), the model %s", what, i,
                Shown(got).c_str(), b.Length(), b.IsEmpty(), Shown(models_[i]).c_str());
      }
      if (EmptyText[0] != '\0') Finding("%s: EmptyText was written", what);
      if (b.Capacity() == 0) {
        if (text != EmptyText) Finding("%s, buffer %d: no block, but not EmptyText", what, i);
        continue;
      }
      ++owned;
      // A block whose lock was refused after it moved has no address: the text shows empty.
      if (text == EmptyText) continue;
      const SIZE_T block = shim::LockedBlockHolding(text);
      if (block == 0) Finding("%s, buffer %d: the text lies in no locked block", what, i);
      if (block < static_cast<SIZE_T>(b.Capacity()) ||
          got.size() >= static_cast<size_t>(b.Capacity())) {
        Finding("%s, buffer %d: %zu bytes, capacity %d, block of %zu", what, i, got.size(),
                b.Capacity(), block);
      }
    }
    if (shim::LiveBlocks() != owned) {
      Finding("%s: %d live blocks, %d owned by the buffers", what, shim::LiveBlocks(), owned);
    }
  }

  // One operation; what names it for a finding.
  void Step(int step) {
    // Texts that doubled themselves too often are let go, before they outgrow the memory.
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
    const std::string om = models_[j];
    const int len = static_cast<int>(m.size());
    const int cap = b.Capacity();
    const unsigned op = in_.Below(46);
    // A block whose lock was refused after it moved shows no text; an operation that locks it
    // again may find in it what it held (how a buffer comes back from there is left open).
    const bool lost = b.Capacity() != 0 && b.Text() == EmptyText;
    g_refuse.grow = in_.Below(24) == 0;
    const bool refused = g_refuse.grow;
    char what[96];
    std::snprintf(what, sizeof what, "step %d, operation %u on buffer %d (other %d)", step, op, i,
                  j);
    // For the operations that drop the result code: refused, the text is the old one or the new.
    auto either = [&](const std::string& expected) {
      if (!(refused && std::string(b.Text()) == m)) m = expected;
    };
    auto text = [&](int largest) { return in_.Text(largest); };
    auto maybeNull = [&](const std::string& s) { return in_.Below(10) == 0 ? nullptr : s.c_str(); };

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
        if (p == nullptr || s.empty()) {
          m.clear();
          if (b.Capacity() != cap) MISMATCH("%s: AssignText(empty) changed the block", what);
        } else {
          either(s);
        }
        break;
      }
      case 5: {
        const int k = in_.Between(0, len);
        b.AssignText(b.Text() + k);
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
        // A part of its own text: the block may move while it is read.
        const int k = in_.Between(0, len);
        const std::string part = m.substr(static_cast<size_t>(k));
        b.Append(b.Text() + k);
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
        if (in_.Flag()) {
          b.Clear();
        } else {
          b.Release(0);
        }
        m.clear();
        if (b.Capacity() != cap) MISMATCH("%s: Clear changed the block", what);
        break;
      case 13:
        b.Release(1);
        m.clear();
        if (b.Capacity() != 0) MISMATCH("%s: Release(1) kept a block", what);
        break;
      case 14: {
        // Direct writing: at most n bytes, the terminator included, then unlock.
        const int n = in_.Below(10) == 0 ? in_.Between(-2, 0) : in_.Between(1, 1200);
        char* p = b.LockBuffer(n);
        if (n <= 0) {
          // The text, or null for a block whose lock was refused after it moved.
          const bool lost = p == nullptr && b.Capacity() != 0 && b.Text() == EmptyText;
          if (p != b.Text() && !lost) MISMATCH("%s: LockBuffer(%d) moved the text", what, n);
        } else if (p == nullptr) {
          if (!refused) MISMATCH("%s: LockBuffer(%d) failed", what, n);
          break;
        } else {
          if (b.Capacity() < n)
            MISMATCH("%s: LockBuffer(%d) left a block of %d", what, n, b.Capacity());
          std::string w = in_.Flag() ? text(n - 1) : std::string(static_cast<size_t>(n - 1), 'w');
          if (static_cast<int>(w.size()) > n - 1) w.resize(static_cast<size_t>(n - 1));
          std::memcpy(p, w.c_str(), w.size() + 1);
          m = w;
        }
        const int k = in_.Flag() ? -1 : in_.Between(-3, static_cast<int>(m.size()) + 3);
        b.UnlockBuffer(k);
        if (k != -1 && k < static_cast<int>(m.size())) m.resize(Advance(m, k));
        break;
      }
      case 15: {
        const int n = in_.Below(6) == 0 ? -1 : in_.Between(0, cap + 100);
        char* p = b.Fit(n);
        if (p == nullptr && !refused && n > 0) MISMATCH("%s: Fit(%d) failed", what, n);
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
        if (index < len) {
          const size_t at = Advance(m, index);
          if (at < m.size()) expected = m[at];
        }
        if (b.CharAt(index) != expected) MISMATCH("%s: CharAt(%d)", what, index);
        break;
      }
      case 17: {
        const int index = in_.Between(-2, len + 2);
        const char ch = Char();
        b.SetCharAt(index, ch);
        if (index < len) {
          const size_t at = Advance(m, index);
          if (at < m.size()) {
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
        TextBuffer result = Extract(op, b, m, &expected);
        if (refused && std::string(result.Text()).empty()) expected.clear();
        const std::string got = result.Text();
        if (got != expected) {
          MISMATCH("%s: extract %s, the model %s", what, Shown(got).c_str(),
                   Shown(expected).c_str());
        }
        if (result.Capacity() != 0 && shim::LockedBlockHolding(result.Text()) == 0) {
          MISMATCH("%s: the extract lies in no block", what);
        }
        break;
      }
      case 21: {
        TextBuffer rest(b.SplitFirstWord());
        std::string expectedRest;
        if (!m.empty() && !White(m[0])) {
          size_t p = 0;
          while (p < m.size() && !(CharLen(m, p) == 1 && White(m[p]))) p += CharLen(m, p);
          expectedRest = m.substr(p);
          size_t q = 0;
          while (q < expectedRest.size() && White(expectedRest[q])) ++q;
          expectedRest.erase(0, q);
          m.resize(p);
        }
        if (refused && std::string(rest.Text()).empty()) expectedRest.clear();
        if (std::string(rest.Text()) != expectedRest) {
          MISMATCH("%s: the rest %s, the model %s", what, Shown(rest.Text()).c_str(),
                   Shown(expectedRest).c_str());
        }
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
          switch (op % 3) {
            case 1: return CharLen(m, p) == 1 && White(m[p]);
            case 2: return c != '\0' && m[p] == c;
            default: return CharLen(m, p) == 1 && SingleInSet(set, m[p]);
          }
        };
        if (op <= 24) {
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
          expected = (op == 28 && len == 0) ? -1 : len;
        } else {
          for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
            if (CharLen(m, p) == 1 && m[p] == c) {
              expected = static_cast<int>(p);
              if (op == 28) break;
            }
          }
        }
        const int got = op == 28 ? (in_.Flag() ? b.FindChar(c) : b.FindCharAgain(c))
                                 : b.FindLastChar(c);
        if (got != expected) MISMATCH("%s: found %d, the model %d", what, got, expected);
        break;
      }
      case 30:
      case 31: {
        // The first occurrence that begins on a character boundary.
        std::string needle = text(4);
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
          const TextBuffer other(needle.c_str());
          // A needle that could not get its block is empty.
          if (other.Length() != static_cast<int>(needle.size())) expected = -1;
          got = in_.Flag() ? b.FindBuffer(other) : b.FindBufferAgain(other);
        }
        if (got != expected) {
          MISMATCH("%s: %s found at %d in %s, the model %d", what, Shown(needle).c_str(), got,
                   Shown(m).c_str(), expected);
        }
        break;
      }
      case 32: {
        const std::string set = text(6);
        int expected = -1;
        for (size_t p = 0; p < m.size(); p += CharLen(m, p)) {
          if (InSet(set, m, p)) {
            expected = static_cast<int>(p);
            break;
          }
        }
        if (b.FindAnyOf(set.c_str()) != expected) MISMATCH("%s: FindAnyOf", what);
        break;
      }
      case 33:
      case 34: {
        const std::string set = text(6);
        size_t p = 0;
        while (p < m.size() && InSet(set, m, p) == (op == 33)) p += CharLen(m, p);
        TextBuffer span(op == 33 ? b.HeadWhileIn(set.c_str()) : b.HeadUntilAny(set.c_str()));
        std::string expected = p == 0 ? "" : WholeHead(m, 0, p);
        if (refused && std::string(span.Text()).empty()) expected.clear();
        if (std::string(span.Text()) != expected) {
          MISMATCH("%s: span %s, the model %s", what, Shown(span.Text()).c_str(),
                   Shown(expected).c_str());
        }
        break;
      }
      case 35:
      case 36: {
        // The platform's mapping, a lead byte standing alone at the end left as it is.
        if (op == 35) {
          b.ToUpper();
        } else {
          b.ToLower();
        }
        if (!m.empty()) {
          const bool lone = EndsInLoneLead(m);
          std::string head = lone ? m.substr(0, m.size() - 1) : m;
          head = Mapped(head, op == 35 ? rules::MbsUpr : rules::MbsLwr);
          m = head + (lone ? m.substr(m.size() - 1) : "");
        }
        break;
      }
      case 37:
        b.Reverse();
        if (EndsInLoneLead(m)) m.pop_back();
        m = Mapped(m, rules::MbsRev);
        break;
      case 38: {
        const bool same = m == om;
        const int c1 = b.Compare(o.Text());
        const int c2 = b.CompareBuffer(o);
        const int back = o.Compare(b.Text());
        if ((c1 == 0) != same || Sign(c1) != Sign(c2) || Sign(back) != -Sign(c1)) {
          MISMATCH("%s: comparisons %d, %d and back %d of %s and %s", what, c1, c2, back,
                   Shown(m).c_str(), Shown(om).c_str());
        }
        if (!EndsInLoneLead(m) && !EndsInLoneLead(om)) {
          const unsigned char* x = reinterpret_cast<const unsigned char*>(m.c_str());
          const unsigned char* y = reinterpret_cast<const unsigned char*>(om.c_str());
          if (Sign(c1) != Sign(rules::MbsCmp(shim::CodePage(), x, y)) ||
              Sign(b.CompareIgnoreCase(o.Text())) != Sign(rules::MbsICmp(shim::CodePage(), x, y))) {
            MISMATCH("%s: not the platform's order for %s and %s", what, Shown(m).c_str(),
                     Shown(om).c_str());
          }
        }
        // A text and its own mapping to the other case compare equal without regard to case.
        std::string upper = EndsInLoneLead(m) ? m.substr(0, m.size() - 1) : m;
        upper = Mapped(upper, rules::MbsUpr) + (EndsInLoneLead(m) ? m.substr(m.size() - 1) : "");
        if (b.CompareIgnoreCase(m.c_str()) != 0)
          MISMATCH("%s: CompareIgnoreCase with itself", what);
        if (b.CompareIgnoreCase(upper.c_str()) != 0) {
          MISMATCH("%s: %s and %s differ without regard to case", what, Shown(m).c_str(),
                   Shown(upper).c_str());
        }
        break;
      }
      case 39: {
        // A string resource of the table set for the run.
        const UINT id = 100 + in_.Below(4);
        const auto found = strings_.find(id);
        const std::string expected = found != strings_.end() ? found->second : "";
        if (in_.Flag()) b.SetModule(shim::ResourceModule());
        // The library's own module, which a buffer without one of its own reads.
        SetTextResourceModule(in_.Flag() ? shim::ResourceModule() : nullptr);
        const HMODULE module = b.GetModule();
        const int result = b.LoadResourceText(id);
        if (module == nullptr && TextResourceModule() == nullptr) {
          // Neither the buffer nor the library has a module: nothing changes.
          if (result != 0) MISMATCH("%s: a load without a module gave %d", what, result);
          break;
        }
        if (module == nullptr && b.GetModule() != TextResourceModule()) {
          MISMATCH("%s: the buffer did not keep the library's module", what);
        }
        if (refused && result == 0 && std::string(b.Text()).empty()) {
          m.clear();
          break;
        }
        if (refused && result == 1 && std::string(b.Text()) == m) break;
        m = expected;
        if (result != (expected.empty() ? 0 : 1))
          MISMATCH("%s: LoadResourceText gave %d", what, result);
        break;
      }
      case 40: {
        // The manager's switches, in their fixed order.
        const DWORD flags = in_.Any<DWORD>();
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
          if ((flags & s.flag) != 0 && (flags & s.unless) == 0) switches += s.text;
        }
        if (code == kTextOk) {
          m += switches;
        } else {
          // Refused part way: the switches that went in are a head of the whole.
          const std::string got = b.Text();
          if (!refused || got.compare(0, m.size(), m) != 0 ||
              switches.compare(0, got.size() - m.size(), got, m.size(), std::string::npos) != 0) {
            MISMATCH("%s: switches %s after a failure %d", what, Shown(got).c_str(), code);
          }
          m = got;
        }
        break;
      }
      case 41: {
        // Formatting, against vsnprintf (the format target goes further).
        const std::string s = text(300);
        const int number = in_.Any<int>();
        const int width = in_.Between(0, 600);
        char expected[2048];
        std::snprintf(expected, sizeof expected, "%*s|%d|%.3s", width, s.c_str(), number,
                      m.c_str());
        Format(b, "%*s|%d|%.3s", width, s.c_str(), number, b.Text());
        if (refused) {
          Resync(i, m, what);
        } else {
          m = expected;
        }
        break;
      }
      case 42: {
        const int n = in_.Between(-5, 1500);
        const int result = b.Reserve(n);
        b.NoOp();
        if (b.GetLength() != len && !lost)
          MISMATCH("%s: GetLength %d of %d", what, b.GetLength(), len);
        if (result == kTextOk && b.Capacity() < n)
          MISMATCH("%s: Reserve(%d) left %d", what, n, b.Capacity());
        if (result != kTextOk && !refused)
          MISMATCH("%s: Reserve(%d) failed with %d", what, n, result);
        break;
      }
      case 43: {
        // A new buffer in place of this one, by one of the constructors.
        const std::string s = text(600);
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
        g_refuse.lock = true;
        const std::string s = text(400);
        switch (in_.Below(4)) {
          case 0: b.SetText(s.c_str()); break;
          case 1: b.AppendText(s.c_str()); break;
          case 2: b.Fit(in_.Between(-1, 700)); break;
          default: b.Reserve(in_.Between(1, 900)); break;
        }
        g_refuse.lock = false;
        Resync(i, m, what);
        break;
      }
      default: {
        const int n = in_.Between(-2, 700);
        b.Resize(n);
        if (n >= 1 && len > n - 1) m.resize(static_cast<size_t>(n - 1));
        if (!refused && cap != 0 && n >= 1 && b.Capacity() != n)
          MISMATCH("%s: Resize(%d) left %d", what, n, b.Capacity());
        if (refused || n < 1) Resync(i, m, what);
        break;
      }
    }
    g_refuse.grow = false;
    if (lost && op != 43) Resync(i, models_[i], what);
    Check(what);
  }

  int Run() {
    strings_.clear();
    const int count = in_.Between(0, 4);
    for (int k = 0; k < count; ++k) strings_[100 + k] = in_.Text(800, true);
    shim::SetStrings(strings_);
    int step = 0;
    for (; step < kSteps && !in_.Empty(); ++step) Step(step);
    for (auto& b : buffers_) b.reset();
    if (shim::LiveBlocks() != 0) Finding("%d blocks left behind", shim::LiveBlocks());
    return step;
  }

 private:
  char Char() {
    switch (in_.Below(5)) {
      case 0: return '\0';
      case 1: return ' ';
      case 2: return in_.LeadByte();
      case 3: return static_cast<char>(in_.Between(0x80, 0xFF));
      default: return static_cast<char>(in_.Between(0x21, 0x7E));
    }
  }

  // Takes the buffer's text as the model where the outcome is left open, after checking that it
  // is a text at all.
  void Resync(int i, std::string& m, const char* what) {
    const char* t = buffers_[i]->Text();
    if (t == nullptr) Finding("%s: Text() is null", what);
    m = t;
  }

  static void Format(TextBuffer& b, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    b.FormatList(format, arguments);
    va_end(arguments);
  }

  TextBuffer Extract(unsigned op, const TextBuffer& b, const std::string& m,
                     std::string* expected) {
    const int len = static_cast<int>(m.size());
    if (op == 18) {
      const int count = in_.Between(-2, len + 3);
      if (len != 0 && count > 0)
        *expected = WholeHead(m, 0, static_cast<size_t>(count > len ? len : count));
      return b.Head(count);
    }
    if (op == 19) {
      const int count = in_.Between(-2, len + 3);
      if (len != 0 && count > 0)
        *expected = m.substr(static_cast<size_t>(count >= len ? 0 : len - count));
      return b.Tail(count);
    }
    const int start = in_.Between(0, len);
    int count = in_.Between(-1, len + 3);
    TextBuffer extracted(b.Middle(start, count));
    if (count == -1 || count > len - start) count = len - start;
    if (count > 0) *expected = WholeHead(m, static_cast<size_t>(start), static_cast<size_t>(count));
    return extracted;
  }

  fuzz::Input& in_;
  std::unique_ptr<TextBuffer> buffers_[kPool];
  std::string models_[kPool];
  std::map<UINT, std::string> strings_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::Input in(data, size);
  shim::SetCodePage(fuzz::CodePageOf(in));
  g_refuse = Refusals();
  const text::MemoryCalls* previous = text::ReplaceMemoryCalls(&kCalls);
  {
    TextRun run(in);
    run.Run();
  }
  text::ReplaceMemoryCalls(previous);
  return 0;
}
