#include "settings/registry_calls.h"

#include "platform_seam.h"

namespace settings {
namespace {

// Small wrappers, so that the table below is constant-initialised rather than filled from the
// import table at start-up.
LONG SystemOpen(HKEY root, const char* path, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(root, path, 0, access, key);
}
LONG SystemCreate(HKEY root, const char* path, REGSAM access, HKEY* key, DWORD* disposition) {
  return RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key,
                         disposition);
}
LONG SystemQuery(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  return RegQueryValueExA(key, name, nullptr, type, data, size);
}
LONG SystemQueryWide(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
  return RegQueryValueExW(key, name, nullptr, type, data, size);
}
LONG SystemSet(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExA(key, name, 0, type, data, size);
}
LONG SystemRemove(HKEY root, const char* path) { return RegDeleteKeyA(root, path); }
LONG SystemClose(HKEY key) { return RegCloseKey(key); }

constexpr RegistryCalls kSystemCalls = {
    &SystemOpen, &SystemCreate, &SystemQuery, &SystemQueryWide,
    &SystemSet,  &SystemRemove, &SystemClose,
};

PlatformSeam<RegistryCalls> g_seam(kSystemCalls);

}  // namespace

const RegistryCalls& CurrentRegistryCalls() { return g_seam.Current(); }

const RegistryCalls& SystemRegistryCalls() { return g_seam.System(); }

const RegistryCalls* ReplaceRegistryCalls(const RegistryCalls* calls) {
  return g_seam.Replace(calls);
}

}  // namespace settings
