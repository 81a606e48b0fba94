// What the fuzz targets share: reading an input as a stream of choices, the texts of a code page
// made from it, and the report of a finding. A finding prints what differs and aborts, so that
// libFuzzer keeps the input (it names the file it writes, under the run's artifact prefix).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform_rules.h"
#include "shim.h"
#include "shown_text.h"

namespace fuzz {

[[noreturn]] inline void Finding(const char* format, ...) {
  std::fprintf(stderr, "==finding== ");
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "\n");
  std::abort();
}

using test_support::Shown;

// With TDAPI_FUZZ_VERBOSE set, a target prints what it makes of each input (for reproducing a
// finding or a slow input by hand).
inline bool Verbose() {
  static const bool verbose = std::getenv("TDAPI_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

// An input read as choices. Every read is defined on an input that has run out (it gives the
// smallest choice), so any input is a valid run.
class Input {
 public:
  Input(const unsigned char* data, size_t size) : provider_(data, size) {}

  bool Empty() { return provider_.remaining_bytes() == 0; }
  bool Flag() { return provider_.ConsumeBool(); }
  // lo to hi, both included.
  int Between(int lo, int hi) { return provider_.ConsumeIntegralInRange(lo, hi); }
  unsigned Below(unsigned n) { return provider_.ConsumeIntegralInRange(0u, n - 1); }
  template <typename T>
  T Any() {
    return provider_.ConsumeIntegral<T>();
  }
  template <typename T, size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(N)];
  }
  unsigned char Byte() { return provider_.ConsumeIntegral<unsigned char>(); }
  double Double() { return provider_.ConsumeFloatingPoint<double>(); }

  // A length: small, one of the sizes the library's blocks and loads turn on, or any up to
  // largest.
  int Length(int largest) {
    static const int kBoundaries[] = {0,   1,   2,   3,   15,  16,  17,  63,  64,  65,
                                      253, 254, 255, 256, 257, 300, 319, 320, 509, 510,
                                      511, 512, 513, 575, 576, 577, 767, 768};
    int n;
    switch (Below(3)) {
      case 0: n = Between(0, 8); break;
      case 1: n = Pick(kBoundaries); break;
      default: n = Between(0, largest); break;
    }
    return n < largest ? n : largest;
  }

  // A lead byte of code page 932 (a single byte above 0x7F in 1252).
  char LeadByte() { return static_cast<char>(Flag() ? Between(0x81, 0x9F) : Between(0xE0, 0xFC)); }

  // A text of the code page with the bytes that matter: letters, digits and signs, white space,
  // single bytes above 0x7F, double-byte characters, and lead bytes that stand alone (before
  // another byte that is no trail byte, or before the terminator). With whole, only whole
  // characters, as a string resource converted to the code page is made of.
  std::string Text(int largest, bool whole = false) {
    const int length = Length(largest);
    std::string s;
    while (static_cast<int>(s.size()) < length) {
      switch (Below(whole ? 5 : 7)) {
        case 0: s += "abcXYZ019-+_\\/.:%*#"[Below(19)]; break;
        case 1: s += " \t\r\n\v\f"[Below(6)]; break;
        case 2: s += static_cast<char>(Between(0xA1, 0xDF)); break;
        case 3:
        case 4: {
          s += LeadByte();
          const int trail = Between(0x40, 0xFB);
          s += static_cast<char>(trail == 0x7F ? 0xFC : trail);
          break;
        }
        case 5: s += static_cast<char>(Between(0x01, 0xFF)); break;
        default: s += LeadByte(); break;  // whatever follows, the terminator included
      }
    }
    if (static_cast<int>(s.size()) > length) s.resize(static_cast<size_t>(length));
    if (whole) Whole(&s);
    return s;
  }

  // Drops a lead byte standing alone at the end of s, in the code page in use.
  static void Whole(std::string* s) {
    if (s->empty()) return;
    const char* p = s->c_str();
    const char* last = p + s->size() - 1;
    while (p < last) p = platform_rules::NextChar(shim::CodePage(), p);
    if (p == last && IsDBCSLeadByte(static_cast<BYTE>(*last))) s->pop_back();
  }

 private:
  FuzzedDataProvider provider_;
};

// The ANSI code page of a run: 1252 or 932.
inline unsigned CodePageOf(Input& in) {
  return in.Flag() ? platform_rules::kJapanese : platform_rules::kWestern;
}

}  // namespace fuzz
