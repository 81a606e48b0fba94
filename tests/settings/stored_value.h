// What a test case finds in the registry before a primitive runs, and expects there after it.
#pragma once

#include <windows.h>

#include <string>

namespace settings_test {

struct Stored {
  enum Kind { kNothing, kKeyOnly, kValue };
  Kind kind = kNothing;
  DWORD type = REG_NONE;
  std::string data;
};

inline Stored Nothing() { return {}; }
// The section's key exists, with another value in it.
inline Stored KeyOnly() { return {Stored::kKeyOnly, REG_NONE, {}}; }
inline Stored Value(DWORD type, const std::string& data) { return {Stored::kValue, type, data}; }

// A text with its terminator, as a registry string is normally stored.
inline std::string Terminated(const char* text) { return std::string(text) + '\0'; }
inline std::string Dword(DWORD number) {
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

enum class Where { kUser, kMachine };

// Writes stored under section (kNothing: nothing at all).
void Prepare(Where where, const char* section, const char* name, const Stored& stored);

// Fails the test unless the per-user section holds exactly what expected says.
void ExpectStored(const char* section, const char* name, const Stored& expected);

}  // namespace settings_test
