// The library starts the manager with handle inheritance on, so the manager gets every
// inheritable handle of the process that makes the call. tdctl itself holds the inheritable
// handles its own caller handed down (a captured output, a pipe of a build tool), and cannot
// find them all to switch them off. So start and restart make the call apart: in a copy of
// tdctl created with nothing but the null device for its standard handles and a handle on this
// process, which returns the call's result as its exit code. The manager then inherits only the
// null device, as its standard handles.
#pragma once

#include <windows.h>

#include "common/win32_holders.h"
#include "tdapi.h"

namespace tdctl {

// When argv is the copy's command line, makes the call and gives its result in *exitCode; false
// for any other command line.
bool RunApartCall(int argc, char** argv, int* exitCode);

// TdSetAppStatus(request, flags) in the copy.
class ApartCall {
 public:
  ApartCall() = default;
  ApartCall(const ApartCall&) = delete;
  ApartCall& operator=(const ApartCall&) = delete;

  // Starts the copy; false when it cannot be started (then nothing has been called).
  bool Start(DWORD request, DWORD flags);
  // Waits for the copy and returns the call's result.
  TDRESULT Wait();

 private:
  win32::UniqueProcessInformation process_;
};

}  // namespace tdctl
