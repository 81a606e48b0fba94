// The size estimate that TextBuffer::FormatList reserves before it formats: one scan of the
// format and its arguments. It is a guess, not a bound (a huge "%f", a precision below the
// width, wide text of double-byte characters and negative "*" values all exceed it), so the
// formatting itself stays bounded by the block.
#pragma once

#include <cstdarg>

namespace text {

// Expected output length in bytes, the terminator not counted. Sums saturate at INT_MAX.
int EstimateFormatLength(const char* format, va_list arguments);

// As EstimateFormatLength, and sets *reads_range when the format takes a text argument ("s",
// "S") whose pointer lies in [begin, end).
int EstimateFormatLength(const char* format, va_list arguments, const char* begin, const char* end,
                         bool* reads_range);

}  // namespace text
