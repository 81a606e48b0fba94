// SettingsStore: the registry primitives over the manager's per-user and machine-wide roots.
// Each builds "<root prefix><section>", opens or creates that key, reads or writes one value,
// closes the key on every way out, and reports a StoreCode.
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

// Section and value names are 1 to 260 bytes long, terminator not counted.
constexpr int kMaxNameLength = 260;

// What a string read met in the registry, for a caller that reports it beside the text.
struct FoundValue {
  LONG status = ERROR_SUCCESS;  // the registry's outcome of the open or the query that ended it
  DWORD type = REG_NONE;        // the value's type as stored; REG_NONE when it is not there
  DWORD size = 0;               // its data in bytes as stored; 0 when it is not there
};

// Reads a REG_SZ value under the per-user root into buffer (null: ask for the size only).
// *size is the buffer's size in bytes on entry and receives the bytes stored or needed, the
// terminator included. A missing key or value delivers fallback (with a null buffer, a missing
// value in an existing key gives kStoreBufferSize instead). A stored value need not end in a zero
// byte: on success the buffer always holds a zero-terminated text, and a value that fits only
// without its terminator gives kStoreBufferSize with one byte more. A value of another type that
// fits the buffer gives kStoreWrongType with its data in the buffer and *size unchanged; one that
// does not fit gives kStoreBufferSize with the bytes it takes, as a string would: its type is
// judged only once its data has been read. found (may be null) is cleared on entry and receives
// what the registry held once both names were accepted.
LONG ReadUserString(const char* section, const char* valueName, char* buffer, DWORD* size,
                    const char* fallback, FoundValue* found = nullptr);

// The same under the machine-wide root.
LONG ReadMachineString(const char* section, const char* valueName, char* buffer, DWORD* size,
                       const char* fallback, FoundValue* found = nullptr);

// Reads a number (REG_DWORD, or a decimal text of at most 16 bytes) under the per-user root. A
// missing key or value delivers fallback; on any failure *result is left alone.
LONG ReadUserNumber(const char* section, const char* valueName, DWORD* result, DWORD fallback);

// Stores value as a REG_DWORD under the per-user root, creating the key when needed. Never
// replaces a value of another type; removes the key again when it created it and the write fails.
LONG WriteUserNumber(const char* section, const char* valueName, DWORD value);

}  // namespace settings
