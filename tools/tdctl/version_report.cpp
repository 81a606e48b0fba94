// tdctl --version: tdctl's own version, the file version of the TDAPI.dll it has loaded, and
// the interface version that library serves.
#include <cstdio>
#include <vector>

#include "bounded_call.h"
#include "commands.h"
#include "outcome.h"
#include "result_codes.h"

namespace tdctl {
namespace {

constexpr char kLibraryName[] = "TDAPI.dll";

// "7.0.0.0" from the library's version resource; false when it has none.
bool LibraryFileVersion(std::string* path, std::string* version) {
  // This finds the module only if it is already loaded and takes no reference to it, so there is
  // no handle to free.
  HMODULE library = GetModuleHandleA(kLibraryName);
  if (library == nullptr) return false;
  char name[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(library, name, sizeof name);
  // A return equal to the buffer size means the path was cut short; a truncated path would name
  // the wrong file, so it counts as a failure.
  if (n == 0 || n >= sizeof name) return false;
  *path = name;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(name, &ignored);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(name, 0, size, block.data())) return false;
  // VerQueryValueA points this into block, so block has to live until the numbers are formatted.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixed == nullptr || fixedSize < sizeof *fixed) {
    return false;
  }
  char text[64];
  // Each DWORD packs two 16-bit parts, high half first: 0x00070001 prints as 7.1.
  snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", (fixed->dwFileVersionMS >> 16) & 0xFFFFUL,
           fixed->dwFileVersionMS & 0xFFFFUL, (fixed->dwFileVersionLS >> 16) & 0xFFFFUL,
           fixed->dwFileVersionLS & 0xFFFFUL);
  *version = text;
  return true;
}

}  // namespace

int RunVersionOption() {
  PrintItem("tdctl_version", "tdctl version", TDCTL_VERSION, Field::Text(TDCTL_VERSION));
  std::string path;
  std::string fileVersion;
  // A failed lookup may already have filled path, so both strings are used only on success. The
  // exit code does not depend on this lookup.
  if (LibraryFileVersion(&path, &fileVersion)) {
    PrintValue("TDAPI.dll file version", fileVersion + " (" + path + ")");
    PrintField("dll_file_version", Field::Text(fileVersion));
    PrintField("dll_path", Field::Text(path));
  } else {
    PrintValue("TDAPI.dll file version", "unknown (no version resource found)");
    PrintField("dll_file_version", Field::Text(""));
  }
  DWORD version = 0;
  TDRESULT result = Bounded("TdGetApiVersion", [&] { return TdGetApiVersion(&version); });
  if (result == TD_OK) PrintApiVersion(version);
  return Report(result);
}

}  // namespace tdctl
