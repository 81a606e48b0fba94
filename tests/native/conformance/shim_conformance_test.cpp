// The rules that the native build's stand-ins follow (tests/native/shim/platform_rules.cpp),
// compared with the real calls under Wine, in the code page the run was started in (1252 and
// 932): lead bytes, CharNextA, the CRT's multibyte routines, the truncation of _snprintf and the
// cut of LoadStringA, over random texts. A difference means that what the native build finds,
// and what it does not, would be about another platform than this one.
#include <windows.h>
#include <mbctype.h>
#include <mbstring.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conformance_strings.h"
#include "platform_rules.h"
#include "seeded_random.h"

namespace {

namespace rules = platform_rules;
using reliability::SeededRandom;

constexpr int kCases = 400;
constexpr unsigned char kSentinel = 0xBD;

unsigned CodePage() { return GetACP(); }

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

std::string Hex(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char text[4];
    snprintf(text, sizeof text, "%02X ", c);
    out += text;
  }
  return out;
}

// A lead byte of the rows whose case the rules know; the extension rows are left out (see
// platform_rules.cpp).
unsigned char LeadByte(SeededRandom& r) {
  static const int kRows[][2] = {{0x81, 0x84}, {0x88, 0x9F}, {0xE0, 0xEA}};
  const auto& row = r.Pick(kRows);
  return static_cast<unsigned char>(r.Between(row[0], row[1]));
}

// A byte above 0x7F that does not begin a character of the extension rows.
unsigned char HighByte(SeededRandom& r) {
  for (;;) {
    const int b = r.Between(0x80, 0xFF);
    if (b != 0x87 && b != 0xED && b != 0xEE && b != 0xFA) return static_cast<unsigned char>(b);
  }
}

// Removes a lead byte standing alone before the end of s.
void DropLoneLead(std::string* s) {
  if (s->empty()) return;
  const char* p = s->c_str();
  const char* last = p + s->size() - 1;
  while (p < last) p = rules::NextChar(CodePage(), p);
  if (p == last && rules::IsLeadByte(CodePage(), static_cast<unsigned char>(*last))) s->pop_back();
}

// Random texts of the bytes that matter: ASCII letters of both cases and other ASCII, bytes
// above 0x7F, double-byte characters with good and bad trail bytes (in 1252 the same bytes are
// single-byte characters), full-width letters and half-width katakana. With loneLead the text
// may end in a lead byte standing alone; without, it never does, as the library keeps such a
// byte out of the sight of the routines that would read past it.
std::string RandomText(SeededRandom& r, int maxLength, bool loneLead) {
  std::string s;
  const int length = r.Between(0, maxLength);
  while (static_cast<int>(s.size()) < length) {
    switch (r.Below(8)) {
      case 0: s += static_cast<char>(r.Between('a', 'z')); break;
      case 1: s += static_cast<char>(r.Between('A', 'Z')); break;
      case 2: s += static_cast<char>(r.Between(0x20, 0x7E)); break;
      case 3: s += static_cast<char>(HighByte(r)); break;
      case 4:
        s += static_cast<char>(LeadByte(r));
        s += static_cast<char>(r.Percent(85) ? r.Between(0x40, 0xFC) : r.Between(0x01, 0x3F));
        break;
      case 5: {
        static const int kLetters[][2] = {{0x8260, 0x8279}, {0x8281, 0x829A}, {0x839F, 0x83B6},
                                          {0x83BF, 0x83D6}, {0x8440, 0x8460}, {0x8470, 0x8491}};
        const auto& range = r.Pick(kLetters);
        const int code = r.Between(range[0], range[1]);
        s += static_cast<char>(code >> 8);
        s += static_cast<char>(code & 0xFF);
        break;
      }
      case 6: s += static_cast<char>(r.Between(0xA1, 0xDF)); break;
      default: s += "aZ_`{@["[r.Below(7)]; break;  // around the letters of ASCII
    }
  }
  if (static_cast<int>(s.size()) > length) s.resize(static_cast<size_t>(length));
  if (loneLead && r.Percent(30)) s += static_cast<char>(LeadByte(r));
  if (!loneLead) DropLoneLead(&s);
  return s;
}

// A second text for a comparison: the same, in upper case, one byte changed, cut, or another.
std::string Related(SeededRandom& r, const std::string& s) {
  std::string t = s;
  switch (r.Below(5)) {
    case 0: break;
    case 1: {
      std::vector<unsigned char> b(t.begin(), t.end());
      b.push_back(0);
      _mbsupr(b.data());
      t.assign(reinterpret_cast<const char*>(b.data()));
      break;
    }
    case 2:
      if (!t.empty()) t[r.Below(static_cast<uint32_t>(t.size()))] ^= static_cast<char>(0x20);
      break;
    case 3:
      if (!t.empty()) t.resize(r.Below(static_cast<uint32_t>(t.size())));
      break;
    default: t = RandomText(r, 12, false); break;
  }
  DropLoneLead(&t);
  return t;
}

class ShimConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The code page the run was registered for, so that a missing locale cannot turn the 932
    // run into a second 1252 run.
    if (const char* expected = getenv("TDAPI_EXPECT_ACP")) {
      ASSERT_EQ(CodePage(), static_cast<unsigned>(atoi(expected)));
      ASSERT_EQ(_getmbcp(), atoi(expected));
    }
  }
  SeededRandom random_{reliability::FuzzSeed("shim conformance", 0x5A1A7E)};
};

TEST_F(ShimConformance, LeadBytes) {
  int leads = 0;
  for (int b = 0; b < 256; ++b) {
    const bool lead = rules::IsLeadByte(CodePage(), static_cast<unsigned char>(b));
    EXPECT_EQ(lead, IsDBCSLeadByte(static_cast<BYTE>(b)) != 0) << "IsDBCSLeadByte " << b;
    EXPECT_EQ(lead, _ismbblead(static_cast<unsigned>(b)) != 0) << "_ismbblead " << b;
    leads += lead ? 1 : 0;
  }
  EXPECT_EQ(leads, CodePage() == 932 ? 60 : 0);
}

TEST_F(ShimConformance, CharNextA) {
  for (int i = 0; i < kCases; ++i) {
    const std::string s = RandomText(random_, 24, true);
    for (const char* p = s.c_str();; p = CharNextA(p)) {
      ASSERT_EQ(rules::NextChar(CodePage(), p), CharNextA(p)) << Hex(s) << "at " << p - s.c_str();
      if (*p == '\0') break;
    }
  }
}

TEST_F(ShimConformance, SearchAndBoundedCopy) {
  for (int i = 0; i < kCases; ++i) {
    const std::string s = RandomText(random_, 24, true);
    std::string sub = RandomText(random_, 3, true);
    if (!s.empty() && random_.Percent(60)) {
      const size_t at = random_.Below(static_cast<uint32_t>(s.size()));
      sub = s.substr(at, 1 + random_.Below(3));
    }
    EXPECT_EQ(rules::MbsStr(Bytes(s), Bytes(sub)), _mbsstr(Bytes(s), Bytes(sub)))
        << Hex(s) << "/ " << Hex(sub);

    const size_t count = random_.Below(static_cast<uint32_t>(s.size()) + 4);
    std::vector<unsigned char> expected(count + 8, kSentinel);
    std::vector<unsigned char> real(count + 8, kSentinel);
    rules::MbsNbCpy(CodePage(), expected.data(), Bytes(s), count);
    _mbsnbcpy(real.data(), Bytes(s), count);
    EXPECT_EQ(expected, real) << "_mbsnbcpy " << count << " of " << Hex(s);
  }
}

// The values of the 32-bit run-time library; the 64-bit one gives some of them as -1 and 1, so
// there only their signs are held to the routines (the library passes them on and promises only
// their signs).
void ExpectSameResult(int rule, int real, const std::string& what) {
  if (sizeof(void*) == 4) {
    EXPECT_EQ(rule, real) << what;
  } else {
    EXPECT_EQ((rule > 0) - (rule < 0), (real > 0) - (real < 0))
        << what << ": " << rule << ", " << real;
  }
}

TEST_F(ShimConformance, Comparisons) {
  for (int i = 0; i < kCases; ++i) {
    const std::string a = RandomText(random_, 12, false);
    const std::string b = Related(random_, a);
    const size_t chars = random_.Below(14);
    const std::string what = Hex(a) + "/ " + Hex(b) + "/ " + std::to_string(chars);
    ExpectSameResult(rules::MbsCmp(CodePage(), Bytes(a), Bytes(b)), _mbscmp(Bytes(a), Bytes(b)),
                     "_mbscmp " + what);
    ExpectSameResult(rules::MbsICmp(CodePage(), Bytes(a), Bytes(b)), _mbsicmp(Bytes(a), Bytes(b)),
                     "_mbsicmp " + what);
    ExpectSameResult(rules::MbsNCmp(CodePage(), Bytes(a), Bytes(b), chars),
                     _mbsncmp(Bytes(a), Bytes(b), chars), "_mbsncmp " + what);
    ExpectSameResult(rules::MbsNICmp(CodePage(), Bytes(a), Bytes(b), chars),
                     _mbsnicmp(Bytes(a), Bytes(b), chars), "_mbsnicmp " + what);
  }
}

TEST_F(ShimConformance, CaseAndReversal) {
  using Routine = unsigned char* (*)(unsigned char*);
  using Rule = unsigned char* (*)(unsigned, unsigned char*);
  const struct {
    const char* name;
    Routine real;
    Rule rule;
  } kRoutines[] = {{"_mbsupr", _mbsupr, rules::MbsUpr},
                   {"_mbslwr", _mbslwr, rules::MbsLwr},
                   {"_mbsrev", _mbsrev, rules::MbsRev}};
  for (int i = 0; i < kCases; ++i) {
    const std::string s = RandomText(random_, 24, false);
    for (const auto& routine : kRoutines) {
      std::vector<unsigned char> expected(s.begin(), s.end());
      expected.resize(s.size() + 8, kSentinel);
      expected[s.size()] = 0;
      std::vector<unsigned char> real = expected;
      routine.rule(CodePage(), expected.data());
      routine.real(real.data());
      EXPECT_EQ(expected, real) << routine.name << " " << Hex(s);
    }
  }
}

TEST_F(ShimConformance, SnprintfTruncation) {
  for (int i = 0; i < kCases; ++i) {
    const std::string s = RandomText(random_, 20, true);
    const size_t size = random_.Below(static_cast<uint32_t>(s.size()) + 4);
    std::vector<char> real(size + 8, static_cast<char>(kSentinel));
    const int result = _snprintf(real.data(), size, "%s", s.c_str());
    EXPECT_EQ(_scprintf("%s", s.c_str()), static_cast<int>(s.size()));

    const rules::Truncation t = rules::Truncate(static_cast<int>(s.size()), size);
    std::vector<char> expected(size + 8, static_cast<char>(kSentinel));
    std::memcpy(expected.data(), s.c_str(), t.copied);
    if (t.terminated) expected[t.copied] = '\0';
    EXPECT_EQ(result, t.result) << size << " bytes for " << Hex(s);
    EXPECT_EQ(expected, real) << size << " bytes for " << Hex(s);
  }
}

TEST_F(ShimConformance, LoadStringACut) {
  const HINSTANCE self = GetModuleHandle(nullptr);
  const UINT kIds[] = {kConformanceLetters, kConformanceHiragana, kConformanceMixed,
                       kConformanceKatakana};
  for (UINT id : kIds) {
    char whole[1024];
    const int length = LoadStringA(self, id, whole, sizeof whole);
    ASSERT_GT(length, 0) << id;
    ASSERT_LT(length, static_cast<int>(sizeof whole) - 2) << id;
    for (int i = 0; i < kCases / 4; ++i) {
      const int size = 1 + static_cast<int>(random_.Below(static_cast<uint32_t>(length) + 3));
      std::vector<char> real(static_cast<size_t>(size) + 8, static_cast<char>(kSentinel));
      const int n = LoadStringA(self, id, real.data(), size);
      const int expected = rules::LoadedBytes(CodePage(), whole, size);
      EXPECT_EQ(n, expected) << "string " << id << ", size " << size;
      std::vector<char> want(static_cast<size_t>(size) + 8, static_cast<char>(kSentinel));
      std::memcpy(want.data(), whole, static_cast<size_t>(expected));
      want[static_cast<size_t>(expected)] = '\0';
      EXPECT_EQ(want, real) << "string " << id << ", size " << size;
    }
  }
}

}  // namespace
