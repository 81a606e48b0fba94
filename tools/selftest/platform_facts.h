// What the self-test observed of the machine it ran on, for its report and a bug report: the
// Windows version and build, the processor and how this process runs on it, the code pages,
// the integrity level, the session and whether its desktop is interactive, and the TDAPI.dll
// it loaded.
#pragma once

#include <string>
#include <vector>

namespace selftest {

struct Fact {
  const char* key;
  std::string value;
};

std::vector<Fact> PlatformFacts();

// This process's integrity level (a SECURITY_MANDATORY_*_RID); 0 where the system has none.
unsigned long IntegrityRid();

}  // namespace selftest
