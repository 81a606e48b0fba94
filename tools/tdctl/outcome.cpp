#include "outcome.h"

#include <cstdio>

#include "result_codes.h"

namespace tdctl {

void PrintValue(const char* label, const std::string& text) {
  printf("%s: %s\n", label, text.c_str());
}

int Report(TDRESULT result) {
  printf("%s\n", ResultLine(result).c_str());
  return ExitCodeFor(result);
}

}  // namespace tdctl
