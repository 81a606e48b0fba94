// What a command prints on stdout: value lines, then the result line, whose code is also the
// exit code.
#pragma once

#include <string>

#include "tdapi.h"

namespace tdctl {

// "label: text".
void PrintValue(const char* label, const std::string& text);

// Prints the result line and returns its exit code.
int Report(TDRESULT result);

}  // namespace tdctl
