// The rule by which a number stored as text is read, written from its description rather than
// from the library's code: leading white space (tab to carriage return, and space), one
// optional sign, then the decimal digits up to the first other byte or the end of the bytes;
// no digits give 0; the value is taken modulo 2^32 and a minus sign negates it there.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

inline std::uint32_t NumberByRule(const std::string& bytes) {
  size_t at = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (at < bytes.size() && space(bytes[at])) ++at;
  bool negative = false;
  if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) negative = bytes[at++] == '-';
  // The value of the digits modulo 2^32, from 64-bit pieces of at most 18 digits, so that the
  // wrap comes from the arithmetic here and not from the same steps as the library's.
  std::uint64_t value = 0;
  size_t end = at;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  while (at < end) {
    size_t piece = end - at < 18 ? end - at : 18;
    std::uint64_t scale = 1;
    std::uint64_t digits = 0;
    for (size_t i = 0; i < piece; ++i) {
      scale *= 10;
      digits = digits * 10 + static_cast<std::uint64_t>(bytes[at + i] - '0');
    }
    const unsigned __int128 next = static_cast<unsigned __int128>(value) * scale + digits;
    value = static_cast<std::uint64_t>(next % (std::uint64_t{1} << 32));
    at += piece;
  }
  const std::uint32_t low = static_cast<std::uint32_t>(value);
  return negative ? 0u - low : low;
}

}  // namespace fuzz
