/*
 * Converts counted text to a 32-bit number in one forward pass that checks the bound before each
 * byte it reads.
 */
#include "settings/number_text.h"

namespace settings {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DWORD NumberFromText(const char* text, DWORD length) {
  DWORD at = 0;
  while (at < length && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < length && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  DWORD value = 0;
  for (; at < length && IsDigit(text[at]); ++at) {
    value = value * 10 + static_cast<DWORD>(text[at] - '0');
  }
  // Unsigned subtraction wraps, so "-1" gives 4294967295.
  return negative ? 0u - value : value;
}

}  // namespace settings
