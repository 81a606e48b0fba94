// 32-bit values given on tdctl's command line.
#pragma once

#include <windows.h>

#include <string>

namespace tdctl {

// Decimal ("42") or hexadecimal with 0x ("0x2A"): digits only, no sign, no spaces, at most
// 0xFFFFFFFF. False for anything else, so that a typo never reaches the library as a value.
bool ParseValue32(const std::string& text, DWORD* value);

// What the usage error says about the values that ParseValue32 takes.
constexpr char kValueRange[] = "give 0 to 4294967295, or 0x0 to 0xFFFFFFFF";

}  // namespace tdctl
