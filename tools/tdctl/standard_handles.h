// A manager that tdctl starts inherits tdctl's standard handles; if one is a pipe, whoever
// reads it (out=$(tdctl start), tdctl start | more, for /f) waits until the manager ends. For
// the length of a start tdctl's own standard handles are made non-inheritable and replaced by
// the null device, so that the new process gets nothing of tdctl's; then they come back.
#pragma once

#include <windows.h>

namespace tdctl {

class StandardHandlesAside {
 public:
  StandardHandlesAside();
  ~StandardHandlesAside();
  StandardHandlesAside(const StandardHandlesAside&) = delete;
  StandardHandlesAside& operator=(const StandardHandlesAside&) = delete;
};

// Puts back handles set aside by a StandardHandlesAside that is still alive; nothing otherwise.
void RestoreStandardHandles();

}  // namespace tdctl
