// Where the manager's installation records its program, and the read of it that a start makes:
// one function, defined in process_control/manager_path.cpp, which the start uses and which a
// tool links alone (the tdapi_path library, without the exports) to report what a start would
// find.
#pragma once

#include <windows.h>

#include "manager_names.h"
#include "store_codes.h"

namespace process_control {

// The program path: this value of this section, per user first, then machine-wide.
using manager_names::kCoreSection;
using manager_names::kManagerPathValue;

// The room the path is read into, in wide characters, terminator included; a longer path is a
// read failure. Process creation takes a shorter one only (kLongestProgramPath).
constexpr int kPathBufferSize = 512;

// The longest program path, in characters, that process creation starts: a path of MAX_PATH
// characters or more is refused (ERROR_FILENAME_EXCED_RANGE or the like), however it is read.
constexpr int kLongestProgramPath = MAX_PATH - 1;

// One read of the stored path: its store code, and what it met in the registry.
struct PathRead {
  LONG code = settings::kStoreOk;
  settings::FoundValue found;
};

enum class PathSource {
  kUser,     // the per-user value decided
  kMachine,  // the per-user read left no text, so the machine-wide value decided
};

struct ManagerPath {
  PathRead user;     // always made
  PathRead machine;  // made only when decided is kMachine
  PathSource decided = PathSource::kUser;

  // The read that decides: the one made last.
  const PathRead& Deciding() const { return decided == PathSource::kUser ? user : machine; }
};

// Reads the path as wide text into text, which has room for kPathBufferSize wide characters: the
// per-user value, or the machine-wide one when the per-user read left no text in the buffer
// (whatever its store code). When the deciding read's code is kStoreOk, text holds the path,
// terminated (empty when none is stored anywhere); otherwise what the read left there is not
// measured. The sizes that found reports count wide characters.
ManagerPath ReadManagerPath(wchar_t* text);

}  // namespace process_control
