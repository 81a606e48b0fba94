// The size estimate that TextBuffer::FormatList reserves before it formats: one scan of the
// format and its arguments, which takes the arguments the run-time library's formatter takes.
// It is a guess, not a bound, so the formatting itself stays bounded by the block. The output
// is longer than the estimate only for:
//   - a floating conversion of more than 128 bytes: a huge value ("%f" of 1e300), or a
//     precision that leaves no room for the digits before the point, the point and the
//     exponent ("%.200e");
//   - a text or character conversion whose precision is below its width ("%10.3s": 3 against
//     10);
//   - a negative width or precision from "*";
//   - a null text ("%s": 1 against 6 for "(null)");
//   - "S" without the "l" prefix given wide text (its 8-bit length stops at the first zero
//     byte), and wide text whose characters take two bytes in the code page;
//   - a sign ("+", " " or a negative number) before a precision of 32 digits or more ("%+.40ld":
//     40 against 41);
//   - a conversion character it does not know, which the formatter prints.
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
