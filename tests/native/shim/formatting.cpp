// The run-time library's formatted output into a buffer, by the C library's formatter with the
// platform's rule for a buffer that is too small (platform_rules::Truncate): _snprintf and
// _vsnprintf copy what fits, add no terminator when the text fills the buffer, and give -1 when
// it does not fit.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform_rules.h"
#include "shim.h"

namespace shim {

FormatCounts& FormatCalls() {
  static FormatCounts counts;
  return counts;
}

}  // namespace shim

extern "C" {

int _vscprintf(const char* format, va_list arguments) {
  ++shim::FormatCalls().measured;
  va_list copy;
  va_copy(copy, arguments);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  return needed;
}

int _scprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int needed = _vscprintf(format, arguments);
  va_end(arguments);
  return needed;
}

int _vsnprintf(char* out, size_t size, const char* format, va_list arguments) {
  ++shim::FormatCalls().formatted;
  va_list measure;
  va_copy(measure, arguments);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  const platform_rules::Truncation cut = platform_rules::Truncate(needed, size);
  if (needed >= 0) {
    // The whole text first, then what the rule keeps of it.
    std::vector<char> whole(static_cast<size_t>(needed) + 1);
    va_list write;
    va_copy(write, arguments);
    std::vsnprintf(whole.data(), whole.size(), format, write);
    va_end(write);
    std::memcpy(out, whole.data(), cut.copied);
    if (cut.terminated) out[cut.copied] = '\0';
  }
  return cut.result;
}

int _snprintf(char* out, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = _vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return result;
}

// wsprintfA writes at most 1024 bytes and its terminator.
int wsprintfA(char* out, const char* format, ...) {
  constexpr size_t kLargest = 1025;
  va_list arguments;
  va_start(arguments, format);
  int n = std::vsnprintf(out, kLargest, format, arguments);
  va_end(arguments);
  return n < static_cast<int>(kLargest) ? n : static_cast<int>(kLargest) - 1;
}

}  // extern "C"
