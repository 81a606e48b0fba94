// The characters of the ANSI code page: lead bytes, CharNextA, the C run-time's multibyte
// routines (by platform_rules) and the conversion to UTF-16.
#include <iconv.h>
#include <mbctype.h>
#include <mbstring.h>

#include <cstring>

#include "platform_rules.h"
#include "shim.h"

namespace shim {
namespace {

unsigned g_codePage = platform_rules::kWestern;

// Windows' code page 1252 from 0x80 to 0x9F; the bytes it leaves undefined stand for the C1
// controls of the same value, as MultiByteToWideChar gives them.
constexpr wchar_t kWestern80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr wchar_t kNoCharacter = 0x30FB;  // what 932 makes of a byte that begins no character

// The UTF-16 character of one double-byte character of 932, by the C library's table; 0 when
// the pair is none.
wchar_t JapanesePair(unsigned char lead, unsigned char trail) {
  static iconv_t convert = iconv_open("UTF-16LE", "CP932");
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[4] = {};
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  size_t left = sizeof in;
  size_t room = sizeof out;
  iconv(convert, nullptr, nullptr, nullptr, nullptr);
  if (iconv(convert, &from, &left, &to, &room) == static_cast<size_t>(-1) || room != 2) return 0;
  return static_cast<wchar_t>(out[0] | (out[1] << 8));
}

// One character of text at p (bytes left), as UTF-16; *used receives its bytes.
wchar_t Wide(const unsigned char* p, int left, int* used) {
  *used = 1;
  const unsigned char b = p[0];
  if (b < 0x80) return b;
  if (g_codePage == platform_rules::kWestern) return b < 0xA0 ? kWestern80[b - 0x80] : b;
  if (b >= 0xA1 && b <= 0xDF) return static_cast<wchar_t>(0xFF61 + (b - 0xA1));
  if (b == 0x80) return 0x80;
  if (b == 0xA0) return 0xF8F0;
  if (b >= 0xFD) return static_cast<wchar_t>(0xF8F1 + (b - 0xFD));
  if (left >= 2) {
    const wchar_t c = JapanesePair(b, p[1]);
    if (c != 0) {
      *used = 2;
      return c;
    }
  }
  return kNoCharacter;
}

}  // namespace

void SetCodePage(unsigned codePage) { g_codePage = codePage; }

unsigned CodePage() { return g_codePage; }

}  // namespace shim

namespace rules = platform_rules;
using shim::CodePage;

extern "C" {

UINT GetACP() { return CodePage(); }

BOOL GetCPInfo(UINT codePage, CPINFO* info) {
  if (codePage != CP_ACP && codePage != CodePage()) return FALSE;
  std::memset(info, 0, sizeof *info);
  info->DefaultChar[0] = '?';
  if (CodePage() == rules::kJapanese) {
    info->MaxCharSize = 2;
    const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    std::memcpy(info->LeadByte, ranges, sizeof ranges);
  } else {
    info->MaxCharSize = 1;
  }
  return TRUE;
}

BOOL IsDBCSLeadByte(BYTE b) { return rules::IsLeadByte(CodePage(), b) ? TRUE : FALSE; }

char* CharNextA(const char* p) { return const_cast<char*>(rules::NextChar(CodePage(), p)); }

int lstrlenA(const char* s) { return s != nullptr ? static_cast<int>(std::strlen(s)) : 0; }

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int bytes, wchar_t* wide,
                        int chars) {
  if (codePage != CP_ACP || text == nullptr) return 0;
  if (bytes < 0) bytes = static_cast<int>(std::strlen(text)) + 1;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int made = 0;
  for (int at = 0; at < bytes;) {
    int used = 1;
    const wchar_t c = shim::Wide(p + at, bytes - at, &used);
    if (chars != 0) {
      if (made == chars) return 0;  // the room given is too small
      wide[made] = c;
    }
    ++made;
    at += used;
  }
  return made;
}

int _ismbblead(unsigned int c) {
  return rules::IsLeadByte(CodePage(), static_cast<BYTE>(c)) ? 1 : 0;
}

int _getmbcp() { return static_cast<int>(CodePage()); }

unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  return const_cast<unsigned char*>(rules::MbsStr(s, sub));
}

unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t count) {
  return rules::MbsNbCpy(CodePage(), dst, src, count);
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  return rules::MbsCmp(CodePage(), a, b);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return rules::MbsICmp(CodePage(), a, b);
}

int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t chars) {
  return rules::MbsNCmp(CodePage(), a, b, chars);
}

int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t chars) {
  return rules::MbsNICmp(CodePage(), a, b, chars);
}

unsigned char* _mbsupr(unsigned char* s) { return rules::MbsUpr(CodePage(), s); }

unsigned char* _mbslwr(unsigned char* s) { return rules::MbsLwr(CodePage(), s); }

unsigned char* _mbsrev(unsigned char* s) { return rules::MbsRev(CodePage(), s); }

}  // extern "C"
