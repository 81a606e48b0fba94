/*
 * Converts a command-line word to a 32-bit number digit by digit, storing it only once the whole
 * text has passed.
 */
#include "value_argument.h"

namespace tdctl {

bool ParseValue32(const std::string& text, DWORD* value) {
  unsigned base = 10;
  size_t start = 0;
  // A bare "0x" stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  if (start == text.size()) return false;
  unsigned long long parsed = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    parsed = parsed * base + digit;
    // Checked after every digit, so the 64-bit value cannot wrap before an excess is noticed.
    if (parsed > 0xFFFFFFFFULL) return false;
  }
  *value = static_cast<DWORD>(parsed);
  return true;
}

}  // namespace tdctl
