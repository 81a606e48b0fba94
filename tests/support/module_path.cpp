/*
 * Turns the running executable's own path into a directory prefix, to which BinPath appends a file
 * name with no separator added.
 */
#include "module_path.h"

#include <windows.h>

namespace test_support {

std::string ProgramDirectory() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  size_t slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
}

std::string BinPath(const char* fileName) { return ProgramDirectory() + fileName; }

}  // namespace test_support
