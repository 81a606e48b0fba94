// settings::NumberFromText, the reading of a number stored as text, against its rule
// (number_rule.h). The input is the text, in a block of exactly its size with no terminator,
// so that a read past the bytes given shows; every prefix of it is read too.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "number_rule.h"
#include "settings/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t length = 0; length <= size; ++length) {
    std::unique_ptr<char[]> bytes(new char[length != 0 ? length : 1]);
    std::memcpy(bytes.get(), data, length);
    const DWORD got = settings::NumberFromText(bytes.get(), static_cast<DWORD>(length));
    const std::uint32_t expected = fuzz::NumberByRule(text.substr(0, length));
    if (got != expected) {
      fuzz::Finding("NumberFromText(%s, %zu) gives %u, the rule %u", fuzz::Shown(text).c_str(),
                    length, got, expected);
    }
  }
  return 0;
}
