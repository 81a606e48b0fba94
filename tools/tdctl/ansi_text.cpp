/*
 * Converts ANSI text to UTF-16 by measuring first and then filling; empty text or a failed
 * measurement gives an empty string.
 */
#include "ansi_text.h"

#include <windows.h>

namespace tdctl {

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace tdctl
