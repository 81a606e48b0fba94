/*
 * Turns a TDRESULT into the text and the exit code that tdctl gives for it. Both ResultLine and
 * ExitCodeFor look the code up through FindResultCode in one constant table, so they agree on
 * which values count as known.
 */
#include "result_codes.h"

#include <cstdio>

namespace tdctl {

// The size is also stated in the header, so change both with the rows: one row too many does not
// compile, one too few leaves an entry with null name and meaning.
const ResultCode kResultCodes[11] = {
    {TD_OK, "TD_OK", "success"},
    {TDERR_NOT_RUNNING, "TDERR_NOT_RUNNING", "the sync manager's window does not exist"},
    {TDERR_BAD_TYPE, "TDERR_BAD_TYPE", "the transport type is outside 0 to 4"},
    {TDERR_NOT_CONFIRMED, "TDERR_NOT_CONFIRMED",
     "the manager did not acknowledge the request, or a setting read back differs"},
    {TDERR_SETTING_WRITE, "TDERR_SETTING_WRITE", "writing a setting to the registry failed"},
    {TDERR_BAD_APP_STATUS, "TDERR_BAD_APP_STATUS",
     "the application-status request is outside 0 to 2"},
    {TDERR_STOP_FAILED, "TDERR_STOP_FAILED",
     "the manager refused to quit or its window did not go away in time"},
    {TDERR_PATH_READ, "TDERR_PATH_READ",
     "the manager's executable path could not be read from the registry"},
    {TDERR_LAUNCH_FAILED, "TDERR_LAUNCH_FAILED",
     "the manager could not be started, or its window did not appear in time"},
    {TDERR_BAD_COMM_STATUS, "TDERR_BAD_COMM_STATUS", "the transport status is neither 0 nor 1"},
    {TDERR_NULL_POINTER, "TDERR_NULL_POINTER", "a pointer for a result is null"},
};

const ResultCode* FindResultCode(TDRESULT code) {
  for (const ResultCode& row : kResultCodes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

std::string Hex32(unsigned long value) {
  char text[16];
  // The mask keeps the text at eight digits, ten characters in all.
  snprintf(text, sizeof text, "0x%08lX", value & 0xFFFFFFFFUL);
  return text;
}

std::string ResultLine(TDRESULT code) {
  const ResultCode* row = FindResultCode(code);
  if (row == nullptr) return Hex32(code) + ": not a result code of TDAPI.dll";
  return std::string(row->name) + " (" + Hex32(code) + "): " + row->meaning;
}

int ExitCodeFor(TDRESULT code) {
  // This test has to come first: by its low byte alone, 0x00000100 would exit with 0, as success.
  if (FindResultCode(code) == nullptr) return kExitOtherResult;
  // The failure codes are 0x10000001 to 0x1000000A; their low number is the exit code.
  return static_cast<int>(code & 0xFF);
}

}  // namespace tdctl
