// SettingsStore: the registry primitives over the manager's per-user and machine-wide roots.
// Each builds "<root prefix><section>", opens or creates that key, reads or writes one value,
// closes the key on every way out, and reports a StoreCode.
#pragma once

#include <windows.h>

#include "store_codes.h"

namespace settings {

// Section and value names are 1 to 260 bytes long, terminator not counted.
constexpr int kMaxNameLength = 260;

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

// The same two reads with the value's text as wide characters, as the registry keeps it, so
// that no character is lost to the ANSI code page. Every size (*size, found->size) counts wide
// characters instead of bytes; the names are ANSI text, as for the other reads.
LONG ReadUserWideString(const char* section, const char* valueName, wchar_t* buffer, DWORD* size,
                        const wchar_t* fallback, FoundValue* found = nullptr);
LONG ReadMachineWideString(const char* section, const char* valueName, wchar_t* buffer, DWORD* size,
                           const wchar_t* fallback, FoundValue* found = nullptr);

// Reads a number (REG_DWORD, or a decimal text of at most 16 bytes) under the per-user root. A
// missing key or value delivers fallback; on any failure *result is left alone.
LONG ReadUserNumber(const char* section, const char* valueName, DWORD* result, DWORD fallback);

// Stores value as a REG_DWORD under the per-user root, creating the key when needed. Never
// replaces a value of another type; removes the key again when it created it and the write fails.
LONG WriteUserNumber(const char* section, const char* valueName, DWORD value);

}  // namespace settings
