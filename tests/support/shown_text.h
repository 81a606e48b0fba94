// A text as a failure message shows it: printable ASCII as it is and the rest in hex, a long
// text by its start, its length and its end (where a lead byte standing alone shows).
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

inline std::string Shown(const std::string& s) {
  if (s.size() > 96) {
    return Shown(s.substr(0, 64)) + "...(" + std::to_string(s.size()) + " bytes)..." +
           Shown(s.substr(s.size() - 16));
  }
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace test_support
