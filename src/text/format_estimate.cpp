#include "text/format_estimate.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace text {
namespace {

enum class SizePrefix { kNone, kShort, kLong };

constexpr int kIntegerItem = 32;
constexpr int kFloatItem = 128;
constexpr int kCharItem = 2;
constexpr int kAlternateFormExtra = 2;  // "#": "0x" or a point

int Saturate(std::int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int Larger(int a, int b) { return a > b ? a : b; }

bool IsFlag(char c) { return c == '#' || c == '*' || c == '-' || c == '+' || c == '0' || c == ' '; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number and steps past its digits; 0 when no digit follows.
int ReadNumber(const char*& p) {
  std::int64_t value = 0;
  while (IsDigit(*p)) {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  return Saturate(value);
}

bool InRange(const void* p, const char* begin, const char* end) {
  if (p == nullptr || begin == nullptr) return false;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  return at >= reinterpret_cast<std::uintptr_t>(begin) &&
         at < reinterpret_cast<std::uintptr_t>(end);
}

// The string rule: the item widened to the width, then cut to a non-zero precision.
int StringItem(int item, int width, int precision) {
  item = Larger(item, width);
  if (precision != 0 && item >= precision) item = precision;
  return item;
}

// What stands between a '%' and its conversion character.
struct Conversion {
  int width = 0;
  int precision = 0;
  SizePrefix prefix = SizePrefix::kNone;
  int flagExtra = 0;  // bytes the "#" flags add whatever the conversion
};

// Reads the flags, width, precision and size prefix that follow a '%', taking the arguments of
// any '*' from next, and leaves p at the conversion character.
Conversion ReadConversion(const char*& p, va_list* next) {
  Conversion c;
  while (IsFlag(*p)) {
    if (*p == '#') c.flagExtra += kAlternateFormExtra;
    if (*p == '*') c.width = va_arg(*next, int);
    ++p;
  }
  if (c.width == 0) c.width = ReadNumber(p);
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      c.precision = va_arg(*next, int);
      ++p;
    } else {
      c.precision = ReadNumber(p);
    }
  }
  if (*p == 'h') {
    c.prefix = SizePrefix::kShort;
    ++p;
  } else if (*p == 'l') {
    c.prefix = SizePrefix::kLong;
    ++p;
  } else if (*p == 'F' || *p == 'L' || *p == 'N') {
    ++p;
  }
  return c;
}

// The bytes a text conversion adds; notes in *reads_range a text that lies in [begin, end).
int TextItem(const Conversion& c, va_list* next, const char* begin, const char* end,
             bool* reads_range) {
  const void* s = va_arg(*next, const void*);
  if (reads_range != nullptr && InRange(s, begin, end)) *reads_range = true;
  int item;
  if (c.prefix == SizePrefix::kLong) {
    item = s != nullptr ? static_cast<int>(std::wcslen(static_cast<const wchar_t*>(s))) : 0;
  } else {
    item = lstrlenA(static_cast<const char*>(s));
  }
  return StringItem(Larger(item, 1), c.width, c.precision);
}

// The bytes one conversion adds, its argument taken from next. A character this scan does not
// know as a conversion takes no argument and adds nothing.
int ConversionItem(char type, const Conversion& c, va_list* next, const char* begin,
                   const char* end, bool* reads_range) {
  const int numeric = Saturate(static_cast<std::int64_t>(c.width) + c.precision);
  switch (type) {
    case 'c':
    case 'C': va_arg(*next, int); return StringItem(kCharItem, c.width, c.precision);
    case 's':
    case 'S': return TextItem(c, next, begin, end, reads_range);
    case 'd':  // NOLINT(bugprone-branch-clone): 'p' takes a void*, wider than an int on 64-bit
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': va_arg(*next, int); return Larger(kIntegerItem, numeric);
    case 'p': va_arg(*next, void*); return Larger(kIntegerItem, numeric);
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': va_arg(*next, double); return Larger(kFloatItem, numeric);
    case 'n': va_arg(*next, void*); return 0;
    default: return 0;
  }
}

}  // namespace

int EstimateFormatLength(const char* format, va_list arguments, const char* begin, const char* end,
                         bool* reads_range) {
  va_list next;
  va_copy(next, arguments);
  std::int64_t estimate = 0;
  const char* p = format;
  while (*p != '\0') {
    // Byte by byte, as the run-time library's formatter reads a format: a '%' right behind a
    // lead byte begins a conversion there ('%' is no trail byte of any double-byte code page),
    // and a double-byte character of plain text still counts its two bytes.
    if (*p != '%') {
      ++estimate;
      ++p;
      continue;
    }
    ++p;
    if (*p == '%') {
      estimate += 1;
      ++p;
      continue;
    }
    const Conversion conversion = ReadConversion(p, &next);
    estimate += conversion.flagExtra;
    if (*p == '\0') break;
    estimate += ConversionItem(*p, conversion, &next, begin, end, reads_range);
    // Kept within int so that a long run of saturated items cannot overflow the sum.
    estimate = Saturate(estimate);
    ++p;
  }
  va_end(next);
  return Saturate(estimate);
}

int EstimateFormatLength(const char* format, va_list arguments) {
  return EstimateFormatLength(format, arguments, nullptr, nullptr, nullptr);
}

}  // namespace text
