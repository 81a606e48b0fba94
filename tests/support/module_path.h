// Paths of the build's programs, found next to the running test program (all land in bin/).
#pragma once

#include <string>

namespace test_support {

// Directory of the running program, with a trailing backslash.
std::string ProgramDirectory();

// Full Windows path of a file in that directory.
std::string BinPath(const char* fileName);

}  // namespace test_support
