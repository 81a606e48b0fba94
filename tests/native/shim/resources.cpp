// String resources: LoadStringA over the table a fuzz target sets, cut by the platform's rule
// (platform_rules::LoadedBytes), in any module but null.
#include "platform_rules.h"
#include "shim.h"

namespace shim {
namespace {

std::map<UINT, std::string>& Strings() {
  static std::map<UINT, std::string> strings;
  return strings;
}

}  // namespace

void SetStrings(const std::map<UINT, std::string>& strings) { Strings() = strings; }

HMODULE ResourceModule() { return reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x400000)); }

}  // namespace shim

extern "C" {

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
  if (module == nullptr || size <= 0) return 0;
  auto found = shim::Strings().find(id);
  const char* text = found != shim::Strings().end() ? found->second.c_str() : "";
  const int n = platform_rules::LoadedBytes(shim::CodePage(), text, size);
  for (int i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = '\0';
  return n;
}

}  // extern "C"
