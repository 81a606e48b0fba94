// What tdctl prints for a result code of TDAPI.dll, and the exit code it turns into.
#pragma once

#include <string>

#include "tdapi.h"

namespace tdctl {

// Exit codes besides 0 (TD_OK) and 1 to 10 (the failure codes 0x10000001 to 0x1000000A, by
// their low number): a result outside the table, which only the manager's own reply to
// refresh-conduits can be; the --timeout bound reached (a call that did not finish, or a wait
// that did not reach its state); a stored manager path that stands in the way of a start
// (status); and a command line that was refused before the library was called.
constexpr int kExitOtherResult = 11;
constexpr int kExitTimeout = 12;
constexpr int kExitStartBlocked = 13;
constexpr int kExitUsage = 64;

struct ResultCode {
  TDRESULT code;
  const char* name;
  const char* meaning;
};

// TD_OK first, then the failures in the order of their values.
extern const ResultCode kResultCodes[11];

// The row of a code; null for a value outside the table.
const ResultCode* FindResultCode(TDRESULT code);

// "TD_OK (0x00000000): success", "TDERR_NOT_RUNNING (0x10000001): ...", or for a value outside
// the table "0x00000005: not a result code of TDAPI.dll".
std::string ResultLine(TDRESULT code);

int ExitCodeFor(TDRESULT code);

// "0x%08X": how tdctl writes every 32-bit value.
std::string Hex32(unsigned long value);

}  // namespace tdctl
