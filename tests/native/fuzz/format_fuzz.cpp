// TextBuffer::FormatList and its estimate, against the C library's vsnprintf: formats of the
// conversions the estimate knows (with flags, widths and precisions written out or taken by
// "*", size prefixes), conversions it does not know, "%%", plain text with lead bytes before a
// "%", and formats that end inside a conversion; arguments of every kind, among them null and
// the buffer's own text, and the buffer's own text as the format; memory refused at any call.
//
// Checked: the text is what vsnprintf makes of the same format and arguments (or, when memory
// was refused, that or the text before or none, never a cut one); a failed formatting leaves no
// text; the text lies in a live block; when the estimate suffices the format is formatted once;
// and the estimate is at least the output unless the format holds one of the cases where it
// falls short by design (listed in src/text/format_estimate.h; Build::why names them here).
// A conversion that takes an argument other than the formatter's reads a number as a text
// pointer, which the sanitizer reports.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "memory_double.h"
#include "text/format_estimate.h"
#include "text/text_buffer.h"

namespace {

using fuzz::Finding;
using fuzz::Shown;

constexpr int kSlots = 64;   // integer-class arguments passed to every call
constexpr int kDoubles = 8;  // floating arguments: those the registers of the call hold
constexpr int kConversions = 20;

// The arguments of one call: every format takes them in its order, integers (ints, pointers)
// from one list and doubles from the other, as the platform's calling convention passes them.
struct Arguments {
  Arguments() {
    // A slot that no conversion takes holds no address: a scan that takes more arguments than
    // the formatter and reads one as a text shows.
    for (std::uint64_t& s : slot) s = 5;
  }
  std::uint64_t slot[kSlots];
  double real[kDoubles] = {};
  int slots = 0;
  int reals = 0;
};

// Calls f(format, list) with the arguments.
template <typename F>
auto WithList(const char* format, const Arguments& a, F f) {
  struct Forward {
    static auto Run(F* fn, const char* fmt, ...) {
      va_list list;
      va_start(list, fmt);
      auto result = (*fn)(fmt, list);
      va_end(list);
      return result;
    }
  };
  const auto& s = a.slot;
  const auto& d = a.real;
  return Forward::Run(&f, format, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                      s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21],
                      s[22], s[23], s[24], s[25], s[26], s[27], s[28], s[29], s[30], s[31], s[32],
                      s[33], s[34], s[35], s[36], s[37], s[38], s[39], s[40], s[41], s[42], s[43],
                      s[44], s[45], s[46], s[47], s[48], s[49], s[50], s[51], s[52], s[53], s[54],
                      s[55], s[56], s[57], s[58], s[59], s[60], s[61], s[62], s[63], d[0], d[1],
                      d[2], d[3], d[4], d[5], d[6], d[7]);
}

// What vsnprintf makes of it.
enum class Output { kText, kFails, kTooLarge };
Output Expected(const char* format, const Arguments& a, std::string* out) {
  const int needed = WithList(
      format, a, [](const char* f, va_list l) { return std::vsnprintf(nullptr, 0, f, l); });
  if (needed < 0) return Output::kFails;
  // More than any block the memory stands in for holds.
  if (static_cast<SIZE_T>(needed) >= shim::kLargestBlock) return Output::kTooLarge;
  std::vector<char> text(static_cast<size_t>(needed) + 1);
  WithList(format, a, [&](const char* f, va_list l) {
    return std::vsnprintf(text.data(), text.size(), f, l);
  });
  out->assign(text.data(), static_cast<size_t>(needed));
  return Output::kText;
}

int Estimate(const char* format, const Arguments& a) {
  return WithList(format, a,
                  [](const char* f, va_list l) { return text::EstimateFormatLength(f, l); });
}

// The memory calls a run may have refused (from its nth call on): all but the unlock and free.
constexpr test_support::MemoryCall kRefusable[] = {test_support::MemoryCall::kAllocate,
                                                   test_support::MemoryCall::kReallocate,
                                                   test_support::MemoryCall::kLock};

// ---- Building a format and its arguments.

struct Build {
  std::string format;
  Arguments args;
  bool shortfall = false;  // a case where the estimate falls short by design
  std::vector<std::string> why;
  int conversions = 0;
};

// Texts the arguments point to; kept alive for the run.
struct Pool {
  std::vector<std::unique_ptr<std::string>> texts;
  std::vector<std::unique_ptr<std::wstring>> wide;
  std::uint64_t scratch[kSlots] = {};  // where "%n" writes
  int scratchUsed = 0;
};

std::uint64_t Pointer(const void* p) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::uint64_t IntSlot(int value) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

int SmallInt(fuzz::Input& in) {
  static const int kSpecial[] = {0, 1, -1, 7, 42, -42, INT_MAX, INT_MIN, 255, 65535, 100000};
  return in.Flag() ? in.Pick(kSpecial) : in.Any<int>();
}

// A width or precision from "*": mostly a few hundred either way, never so much that the output
// takes more than a little memory.
int StarValue(fuzz::Input& in) {
  static const int kSpecial[] = {0,  1,   -1,  2,   3,   10,  31,   32,   33,
                                 40, 128, 129, 200, 256, 300, -300, 4000, -4000};
  return in.Flag() ? in.Pick(kSpecial) : in.Between(-400, 400);
}

double RealValue(fuzz::Input& in) {
  static const double kSpecial[] = {0.0,      -0.0,    1.5,    -2.25, 1e10,
                                    1e15,     1e16,    1e100,  1e300, DBL_MAX,
                                    -DBL_MAX, DBL_MIN, 5e-324, 0.1,   123456789.125};
  switch (in.Below(4)) {
    case 0: return NAN;
    case 1: return in.Flag() ? INFINITY : -INFINITY;
    case 2: return in.Double();
    default: return in.Pick(kSpecial);
  }
}

// Digits of a width or precision as written: short ones, the sizes the estimate turns on, and,
// when huge, now and then a number too large for any block (*value is then INT_MAX).
std::string Digits(fuzz::Input& in, bool huge, int* value) {
  static const char* const kDigits[] = {"0",   "1",   "2",   "3",   "5",    "8",   "10",
                                        "31",  "32",  "33",  "40",  "100",  "127", "128",
                                        "129", "200", "256", "300", "1000", "4096"};
  static const char* const kHuge[] = {"2147483647", "9999999999", "99999999999999999999"};
  const char* d = huge && in.Below(40) == 0 ? in.Pick(kHuge) : in.Pick(kDigits);
  const long long v = std::strtoll(d, nullptr, 10);
  *value = v > INT_MAX || v < 0 ? INT_MAX : static_cast<int>(v);
  return d;
}

bool Has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// One conversion: its text, the arguments the formatter takes for it, and whether it is a case
// where the estimate falls short by design.
void Conversion(fuzz::Input& in, Build* b, Pool* pool, const TextBuffer* buffer) {
  static const char kTypes[] = "cCsSdiouxXpeEfgGn";
  static const char kUnknown[] = "ykrv!@";
  char type;
  const unsigned pick = in.Below(20);
  if (pick < 17) {
    type = kTypes[pick];
  } else if (pick < 19) {
    type = kUnknown[in.Below(sizeof kUnknown - 1)];
  } else {
    type = in.LeadByte();
  }
  // The registers of the call hold eight doubles; a ninth would come from the integers' list.
  if (Has("eEfgG", type) && b->args.reals == kDoubles) type = 'd';
  // The C library pads a huge width byte by byte, and measuring that takes seconds: a width too
  // large for any block is written out only where the estimate saturates at once, for "d".
  const bool hugeWidth = type == 'd';
  // A huge precision costs nothing for a text.
  const bool hugePrecision = type == 's';

  std::string directive = "%";
  const int flags = in.Between(0, 3);
  for (int i = 0; i < flags; ++i) directive += "#-+0 "[in.Below(5)];
  int width = 0, precision = 0;
  bool widthStar = false, precisionGiven = false, negativeStar = false;
  std::vector<std::uint64_t> stars;
  switch (in.Below(4)) {
    case 1: directive += Digits(in, hugeWidth, &width); break;
    case 2: {
      directive += '*';
      widthStar = true;
      width = StarValue(in);
      stars.push_back(IntSlot(width));
      if (width < 0) negativeStar = true;
      break;
    }
    default: break;
  }
  // A precision for "p" is read differently by the run-time libraries ("0x" or not): none.
  switch (type == 'p' ? 0 : in.Below(5)) {
    case 1:
      directive += '.';
      precisionGiven = true;
      break;
    case 2:
      directive += '.' + Digits(in, hugePrecision, &precision);
      precisionGiven = true;
      break;
    case 3: {
      directive += ".*";
      precision = StarValue(in);
      stars.push_back(IntSlot(precision));
      if (precision < 0) negativeStar = true;
      precisionGiven = precision >= 0;
      break;
    }
    default: break;
  }
  const unsigned prefix = in.Below(5);  // 0: h, 1: l, else none
  if (prefix == 0) directive += 'h';
  if (prefix == 1) directive += 'l';
  const bool wideText = prefix == 1;

  if (in.Below(60) == 0) {
    // The format ends inside the conversion.
    // The run-time library prints nothing for it; the C library here refuses it or prints a part.
    b->why.push_back("a format that ends inside a conversion (this build's formatter only)");
    b->format += directive;
    b->conversions = kConversions;
    return;
  }
  // No more than the slots passed.
  if (b->args.slots + static_cast<int>(stars.size()) + 1 > kSlots) {
    b->conversions = kConversions;
    return;
  }
  directive += type;
  for (std::uint64_t star : stars) b->args.slot[b->args.slots++] = star;
  if (negativeStar) b->why.push_back("a negative width or precision from *");
  const bool precisionBelowWidth = precisionGiven && precision != 0 && precision < width;

  switch (type) {
    case 'c':
    case 'C': {
      const int c = in.Flag() ? in.Between(0x20, 0x7E) : SmallInt(in) & 0xFF;
      b->args.slot[b->args.slots++] = IntSlot(c);
      if (precisionBelowWidth)
        b->why.push_back("a character conversion with a precision below its width");
      break;
    }
    case 's':
    case 'S': {
      // "S" and "ls" take wide text here (the C library's "S" is "ls").
      const bool wide = type == 'S' || wideText;
      const unsigned which = in.Below(10);
      if (which == 0) {
        b->args.slot[b->args.slots++] = 0;
        b->why.push_back("a null text");
      } else if (wide) {
        std::wstring w;
        const int n = in.Length(300);
        for (int i = 0; i < n; ++i) {
          w += static_cast<wchar_t>(in.Below(30) == 0 ? 0x3042 : in.Between(0x20, 0x7E));
        }
        pool->wide.emplace_back(new std::wstring(w));
        b->args.slot[b->args.slots++] = Pointer(pool->wide.back()->c_str());
        if (type == 'S' && !wideText) b->why.push_back("S without the l prefix, given wide text");
      } else if (which == 1 && buffer != nullptr && buffer->Length() > 0) {
        // The buffer's own text, or a part of it.
        const int from = in.Between(0, buffer->Length());
        b->args.slot[b->args.slots++] = Pointer(buffer->Text() + from);
      } else {
        pool->texts.emplace_back(new std::string(in.Text(300)));
        b->args.slot[b->args.slots++] = Pointer(pool->texts.back()->c_str());
      }
      if (precisionBelowWidth)
        b->why.push_back("a text conversion with a precision below its width");
      break;
    }
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
      const int value = SmallInt(in);
      b->args.slot[b->args.slots++] = IntSlot(value);
      // Negative as the conversion reads it ("h": as a short).
      const int read = prefix == 0 ? static_cast<short>(value) : value;
      const bool sign = Has(directive, '+') || Has(directive, ' ') || read < 0;
      if ((type == 'd' || type == 'i') && sign && precision >= 32) {
        b->why.push_back("a sign before a precision of 32 digits or more");
      }
      break;
    }
    case 'p': b->args.slot[b->args.slots++] = in.Flag() ? 0 : Pointer(pool); break;
    case 'n':
      b->args.slot[b->args.slots++] = Pointer(&pool->scratch[pool->scratchUsed++ % kSlots]);
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      const double value = RealValue(in);
      b->args.real[b->args.reals++] = value;
      // The conversion alone, formatted, says whether it is longer than the estimate allows.
      int alone;
      if (stars.size() == 2) {
        alone = std::snprintf(nullptr, 0, directive.c_str(), width, precision, value);
      } else if (stars.size() == 1) {
        alone = std::snprintf(nullptr, 0, directive.c_str(), widthStar ? width : precision, value);
      } else {
        alone = std::snprintf(nullptr, 0, directive.c_str(), value);
      }
      if (alone > 128) b->why.push_back("a floating conversion of more than 128 bytes");
      break;
    }
    default: b->why.push_back("a conversion it does not know"); break;
  }
  b->format += directive;
  ++b->conversions;
}

void Plain(fuzz::Input& in, Build* b) {
  std::string text = in.Text(12);
  for (char& c : text) {
    if (c == '%') c = 'p';
  }
  // A lead byte right before the next "%" now and then.
  if (in.Below(4) == 0) text += in.LeadByte();
  b->format += text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::Input in(data, size);
  shim::SetCodePage(fuzz::CodePageOf(in));
  // In place for the buffer's whole life, so that it knows every block the buffer holds.
  test_support::MemoryDouble memory;

  // The buffer before: a default one, one without a block, one with text, one of 2 bytes.
  auto buffer = std::make_unique<TextBuffer>();
  const std::string before = in.Text(300);
  switch (in.Below(4)) {
    case 0: break;
    case 1: buffer->Release(1); break;
    case 2: buffer->SetText(before.c_str()); break;
    default:
      buffer->SetText(before.c_str());
      buffer->Resize(2);
      break;
  }

  // The buffer's own text as the format now and then; otherwise its text as an argument.
  const bool ownFormat = in.Below(8) == 0;
  Pool pool;
  Build b;
  while (b.conversions < kConversions && !in.Empty()) {
    switch (in.Below(6)) {
      case 0:
      case 1: Plain(in, &b); break;
      case 2: b.format += "%%"; break;
      default: Conversion(in, &b, &pool, ownFormat ? nullptr : buffer.get()); break;
    }
  }
  b.shortfall = !b.why.empty();
  const char* format = b.format.c_str();
  if (ownFormat) {
    buffer->SetText(b.format.c_str());
    format = buffer->Text();
  }
  const std::string old = buffer->Text();
  if (fuzz::Verbose()) {
    std::fprintf(stderr, "format %s (%d integers, %d doubles) on %s\n", Shown(b.format).c_str(),
                 b.args.slots, b.args.reals, Shown(old).c_str());
    for (int i = 0; i < b.args.slots; ++i) {
      std::fprintf(stderr, "  integer %d: 0x%llx\n", i,
                   static_cast<unsigned long long>(b.args.slot[i]));
    }
    for (const std::string& why : b.why)
      std::fprintf(stderr, "  short by design: %s\n", why.c_str());
  }

  // An estimate of more than any block (a saturated one among them) cannot be reserved: the
  // text stays as it was and nothing is formatted. The C library can take seconds to measure
  // what such formats make, so it is not asked.
  const int estimate = Estimate(format, b.args);
  const bool unreservable = static_cast<SIZE_T>(estimate < 0 ? 0 : estimate) >= shim::kLargestBlock;
  std::string expected;
  const Output output = !unreservable ? Expected(format, b.args, &expected) : Output::kTooLarge;
  const bool formats = output == Output::kText;
  const int needed = static_cast<int>(expected.size());
  // A zero character ends the text that the buffer shows.
  expected.resize(std::strlen(expected.c_str()));

  // The formatting's own calls are counted, and refused, from here.
  memory.ResetCounts();
  if (in.Below(4) == 0) {
    const test_support::MemoryCall kind = kRefusable[in.Below(3)];
    memory.Refuse(kind, ERROR_NOT_ENOUGH_MEMORY, in.Between(1, 3));
  }
  shim::FormatCalls() = shim::FormatCounts();
  WithList(format, b.args, [&](const char* f, va_list l) {
    buffer->FormatList(f, l);
    return 0;
  });
  const shim::FormatCounts counts = shim::FormatCalls();
  const bool refused = memory.RefusedCalls() != 0;
  memory.AllowAll();

  const std::string got = buffer->Text();
  const std::string what = "format " + Shown(b.format) + " on " + Shown(old);
  if (buffer->Capacity() != 0) {
    const SIZE_T block = shim::LockedBlockHolding(buffer->Text());
    if (block == 0 && buffer->Text() != EmptyText)
      Finding("%s: the text lies in no locked block", what.c_str());
    if (block != 0 && got.size() >= block)
      Finding("%s: %zu bytes in a block of %zu", what.c_str(), got.size(), block);
  }
  if (refused) {
    if (got != expected && got != old && !got.empty()) {
      Finding("%s with memory refused: %s, neither %s nor the text before", what.c_str(),
              Shown(got).c_str(), Shown(expected).c_str());
    }
  } else if (unreservable) {
    if (got != old || counts.formatted != 0 || counts.measured != 0) {
      Finding(
          "%s: the estimate %d cannot be reserved, yet the text is %s after %d formatting "
          "and %d measuring calls",
          what.c_str(), estimate, Shown(got).c_str(), counts.formatted, counts.measured);
    }
  } else if (!formats) {
    // A text that cannot be had leaves the text before (its reservation failed) or none.
    if (!got.empty() && got != old)
      Finding("%s fails to format, and leaves %s", what.c_str(), Shown(got).c_str());
  } else if (got != expected) {
    Finding("%s gives %s, vsnprintf %s", what.c_str(), Shown(got).c_str(), Shown(expected).c_str());
  }
  if (formats && !b.shortfall) {
    if (estimate < needed) {
      Finding("%s: the estimate %d falls short of %d outside the cases it is known to",
              what.c_str(), estimate, needed);
    }
    if (!refused && !unreservable && (counts.formatted != 1 || counts.measured != 0)) {
      Finding("%s: formatted %d times and measured %d times although the estimate sufficed",
              what.c_str(), counts.formatted, counts.measured);
    }
  }
  buffer.reset();
  if (shim::LiveBlocks() != 0)
    Finding("%s: %d blocks left behind", what.c_str(), shim::LiveBlocks());
  return 0;
}
