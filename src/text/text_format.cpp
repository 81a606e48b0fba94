// TextBuffer::FormatList: formatting into the block, sized beforehand from the estimate scan.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "text/format_estimate.h"
#include "text/text_buffer.h"
#include "text/text_sizes.h"

namespace {

// Formats into size bytes at out; true when the whole text and its terminator fitted.
bool FormatBounded(char* out, int size, const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int written = _vsnprintf(out, static_cast<size_t>(size), format, copy);
  va_end(copy);
  return written >= 0 && written < size;
}

int MeasureFormat(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int needed = _vscprintf(format, copy);
  va_end(copy);
  return needed;
}

}  // namespace

void TextBuffer::FormatList(const char* format, va_list arguments) {
  if (format == nullptr) return;
  bool reads_own_block = InBlock(format);
  const int estimate = text::EstimateFormatLength(
      format, arguments, text, text != nullptr ? text + capacity : nullptr, &reads_own_block);
  // A saturated estimate stands for more than any block can hold: the reservation of that much
  // fails, as it would for the sum itself.
  const int room = estimate < INT_MAX ? (estimate > 0 ? estimate : 0) + 1 : INT_MAX;

  if (reads_own_block) {
    // The format or a text argument is this buffer's own text: formatted elsewhere first,
    // since the output would overwrite what it reads and the reservation may move the block.
    TextBuffer formatted(static_cast<const char*>(nullptr));
    formatted.FormatList(format, arguments);
    const int len = formatted.Length();
    if (formatted.Capacity() == 0 || Reserve(room > len + 1 ? room : len + 1) != kTextOk) return;
    std::memcpy(text, formatted.Text(), static_cast<size_t>(len) + 1);
    UnlockBuffer(-1);
    return;
  }

  if (Reserve(room) != kTextOk) return;
  // One pass when the estimate suffices, as it does for ordinary formats; the output is
  // bounded by the block either way.
  if (!FormatBounded(text, capacity, format, arguments)) {
    const int needed = MeasureFormat(format, arguments);
    if (needed < 0 || needed >= text::kLargestBlock || Reserve(needed + 1) != kTextOk ||
        !FormatBounded(text, capacity, format, arguments)) {
      // Formatted completely or not at all: a cut text is never left behind.
      if (text != nullptr) text[0] = '\0';
    }
  }
  UnlockBuffer(-1);
}
