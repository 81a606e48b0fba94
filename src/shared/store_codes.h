// What a read of the manager's settings reports: the store code of every registry primitive of
// settings/settings_store.h, and what a string read met in the registry. Here rather than there
// because the start's read of the program path (manager_path.h) hands both to tools that report
// it.
#pragma once

#include <windows.h>

namespace settings {

// Outcome of a primitive. The exports never return these; their callers map them.
enum StoreCode : LONG {
  kStoreOk = 0,
  kStoreNullPointer = -1,   // a pointer that the outcome needs is null
  kStoreBufferSize = -2,    // buffer missing or too small; *size holds the bytes needed
  kStoreWrongType = -3,     // the value exists with a type the primitive does not accept
  kStoreFailed = -5,        // any other registry failure
  kStoreBadValueName = -6,  // value name null, empty or longer than kMaxNameLength
  kStoreBadSection = -7,    // section name null, empty or longer than kMaxNameLength
};

// What a string read met in the registry, for a caller that reports it beside the text.
struct FoundValue {
  LONG status = ERROR_SUCCESS;  // the registry's outcome of the open or the query that ended it
  DWORD type = REG_NONE;        // the value's type as stored; REG_NONE when it is not there
  // Its data as stored, in characters of the read (bytes for an 8-bit read; for a wide read
  // two-byte units, a last odd byte counted as one); 0 when it is not there.
  DWORD size = 0;
};

}  // namespace settings
