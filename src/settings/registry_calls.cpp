#include "settings/registry_calls.h"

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
LONG SystemSet(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExA(key, name, 0, type, data, size);
}
LONG SystemRemove(HKEY root, const char* path) { return RegDeleteKeyA(root, path); }
LONG SystemClose(HKEY key) { return RegCloseKey(key); }

constexpr RegistryCalls kSystemCalls = {
    &SystemOpen, &SystemCreate, &SystemQuery, &SystemSet, &SystemRemove, &SystemClose,
};

const RegistryCalls* g_calls = &kSystemCalls;

}  // namespace

const RegistryCalls& Registry() { return *g_calls; }

const RegistryCalls& SystemRegistry() { return kSystemCalls; }

const RegistryCalls* ReplaceRegistryCalls(const RegistryCalls* calls) {
  const RegistryCalls* previous = g_calls;
  g_calls = calls != nullptr ? calls : &kSystemCalls;
  return previous;
}

}  // namespace settings
