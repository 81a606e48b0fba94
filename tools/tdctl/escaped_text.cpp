#include "escaped_text.h"

#include <windows.h>

#include <cstdio>

namespace tdctl {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The bytes of value that form its character at i, as text keeps them: 2 for a double-byte
// character of the ANSI code page, 1 for a character of one byte, 0 for a byte that needs its
// \xHH (a control, a byte the code page does not map, or a C1 control character, which a
// terminal takes as the start of a control sequence).
size_t KeptLength(const std::string& value, size_t i) {
  unsigned char c = static_cast<unsigned char>(value[i]);
  if (c < 0x80) return IsControl(c) ? 0 : 1;
  wchar_t wide[2];
  if (IsDBCSLeadByte(c) && i + 1 < value.size() &&
      !IsControl(static_cast<unsigned char>(value[i + 1]))) {
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, value.data() + i, 2, wide, 2) == 1 ? 2
                                                                                                : 0;
  }
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, value.data() + i, 1, wide, 2) != 1) {
    return 0;
  }
  return wide[0] >= 0x80 && wide[0] <= 0x9F ? 0 : 1;
}

size_t Kept(const std::string& value, size_t i, Escaping escaping) {
  unsigned char c = static_cast<unsigned char>(value[i]);
  if (escaping == Escaping::kKv) return c < 0x80 && !IsControl(c) ? 1 : 0;
  return KeptLength(value, i);
}

bool IsPlain(const std::string& value, Escaping escaping) {
  if (value.empty()) return true;
  if (value.front() == '"' || value.front() == ' ' || value.back() == ' ') return false;
  for (size_t i = 0; i < value.size();) {
    size_t kept = Kept(value, i, escaping);
    if (kept == 0) return false;
    i += kept;
  }
  return true;
}

}  // namespace

std::string Escaped(const std::string& value, Escaping escaping) {
  if (IsPlain(value, escaping)) return value;
  std::string out = "\"";
  for (size_t i = 0; i < value.size();) {
    char c = value[i];
    size_t kept = Kept(value, i, escaping);
    if (kept == 2) {
      // The second byte of a double-byte character may be a backslash: it is part of the
      // character, not an escape.
      out.append(value, i, 2);
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (kept == 1) {
      out += c;
    } else {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      out += escape;
    }
    i += kept == 2 ? 2 : 1;
  }
  return out + "\"";
}

}  // namespace tdctl
