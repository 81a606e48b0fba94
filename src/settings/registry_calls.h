// The registry calls behind every settings primitive, reached through one table so that tests
// can refuse a create, a query or a write, which the system will not do on demand.
#pragma once

#include <windows.h>

namespace settings {

struct RegistryCalls {
  LONG (*open)(HKEY root, const char* path, REGSAM access, HKEY* key);
  // Ordinary (non-volatile) key, no class, default security; *disposition tells whether the
  // call created the key.
  LONG (*create)(HKEY root, const char* path, REGSAM access, HKEY* key, DWORD* disposition);
  LONG (*query)(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
  // The same with the value's text as wide characters, as the registry keeps it.
  LONG (*queryWide)(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);
  LONG (*set)(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
  // Deletes the one key that path names; it must have no subkeys.
  LONG (*remove)(HKEY root, const char* path);
  LONG (*close)(HKEY key);
};

// The calls in use: the system's, unless a test has replaced them.
const RegistryCalls& CurrentRegistryCalls();

// The system's own calls, for a test's table to fall back on.
const RegistryCalls& SystemRegistryCalls();

// For tests only: puts calls in place (null restores the system's) and returns the table it
// replaces.
const RegistryCalls* ReplaceRegistryCalls(const RegistryCalls* calls);

}  // namespace settings
