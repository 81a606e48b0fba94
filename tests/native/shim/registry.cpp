// The registry, in memory: keys by their path under the two roots, names compared without regard
// to case, values with their type and bytes as stored. Opening, creating, querying, setting and
// deleting give the codes the platform gives; the bytes of a query that does not fit are
// undefined there, and 0xBE here.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "fail.h"
#include "shim.h"

struct HKEY__ {
  std::string path;
  unsigned long long key;  // which key of that path the handle opened
  REGSAM access;
};

namespace shim {
namespace {

constexpr unsigned char kUndefined = 0xBE;

LONG g_openError = ERROR_SUCCESS;
LONG g_queryError = ERROR_SUCCESS;
constexpr size_t kLongestComponent = 255;

struct Key {
  unsigned long long id;
  std::map<std::string, StoredValue> values;  // by lower-case name
};

struct Registry {
  std::map<std::string, Key> keys;  // by lower-case path, root first
  std::set<HKEY> open;
  unsigned long long nextId = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsRoot(HKEY key) { return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE; }

// The full path of path under root (a root or an open key), or false for a path the registry
// refuses: an empty part, or a part longer than 255 characters.
bool FullPath(HKEY root, const char* path, std::string* full) {
  if (root == HKEY_CURRENT_USER) {
    *full = "hkcu";
  } else if (root == HKEY_LOCAL_MACHINE) {
    *full = "hklm";
  } else {
    *full = root->path;
  }
  if (path == nullptr || *path == '\0') return true;
  const std::string p = Lower(path);
  size_t start = 0;
  for (;;) {
    const size_t end = p.find('\\', start);
    const std::string part = p.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part.size() > kLongestComponent) return false;
    *full += "\\" + part;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

HKEY Handle(const std::string& path, const Key& key, REGSAM access) {
  HKEY handle = new HKEY__{path, key.id, access};
  TheRegistry().open.insert(handle);
  return handle;
}

// The key a handle opened; null when it was deleted since.
Key* KeyOf(HKEY handle) {
  auto found = TheRegistry().keys.find(handle->path);
  if (found == TheRegistry().keys.end() || found->second.id != handle->key) return nullptr;
  return &found->second;
}

bool LiveHandle(HKEY key) { return TheRegistry().open.count(key) != 0; }

Key& MakeKey(const std::string& full) {
  // The keys above it first.
  for (size_t at = full.find('\\'); at != std::string::npos; at = full.find('\\', at + 1)) {
    const std::string above = full.substr(0, at);
    if (TheRegistry().keys.count(above) == 0 && above.find('\\') != std::string::npos) {
      TheRegistry().keys[above] = Key{TheRegistry().nextId++, {}};
    }
  }
  auto found = TheRegistry().keys.find(full);
  if (found != TheRegistry().keys.end()) return found->second;
  return TheRegistry().keys[full] = Key{TheRegistry().nextId++, {}};
}

bool HasSubkeys(const std::string& full) {
  auto at = TheRegistry().keys.lower_bound(full + "\\");
  return at != TheRegistry().keys.end() && at->first.compare(0, full.size() + 1, full + "\\") == 0;
}

// The value a query names, after the checks a query makes.
LONG QueriedValue(HKEY key, const char* name, const BYTE* data, const DWORD* size,
                  const StoredValue** value) {
  if (!LiveHandle(key)) return ERROR_INVALID_HANDLE;
  if ((key->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (g_queryError != ERROR_SUCCESS) return g_queryError;
  Key* stored = KeyOf(key);
  if (stored == nullptr) return ERROR_KEY_DELETED;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  auto found = stored->values.find(Lower(name != nullptr ? name : ""));
  if (found == stored->values.end()) return ERROR_FILE_NOT_FOUND;
  *value = &found->second;
  return ERROR_SUCCESS;
}

// A query's answer: the type, and the bytes when they fit (else its size, and undefined bytes).
LONG Deliver(DWORD valueType, const std::string& bytes, DWORD* type, BYTE* data, DWORD* size) {
  const DWORD length = static_cast<DWORD>(bytes.size());
  if (type != nullptr) *type = valueType;
  if (size == nullptr) return ERROR_SUCCESS;
  if (data == nullptr) {
    *size = length;
    return ERROR_SUCCESS;
  }
  if (*size < length) {
    std::memset(data, kUndefined, *size);
    *size = length;
    return ERROR_MORE_DATA;
  }
  if (length != 0) std::memcpy(data, bytes.data(), length);
  *size = length;
  return ERROR_SUCCESS;
}

}  // namespace

void ClearRegistry() {
  for (HKEY key : TheRegistry().open) delete key;
  TheRegistry() = Registry();
}

void CreateKey(HKEY root, const std::string& path) {
  std::string full;
  if (FullPath(root, path.c_str(), &full)) MakeKey(full);
}

void StoreValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                const std::string& data) {
  std::string full;
  if (FullPath(root, path.c_str(), &full))
    MakeKey(full).values[Lower(name)] = StoredValue{type, data};
}

bool FindValue(HKEY root, const std::string& path, const std::string& name, StoredValue* value) {
  std::string full;
  if (!FullPath(root, path.c_str(), &full)) return false;
  auto key = TheRegistry().keys.find(full);
  if (key == TheRegistry().keys.end()) return false;
  auto found = key->second.values.find(Lower(name));
  if (found == key->second.values.end()) return false;
  *value = found->second;
  return true;
}

bool KeyExists(HKEY root, const std::string& path) {
  std::string full;
  return FullPath(root, path.c_str(), &full) && TheRegistry().keys.count(full) != 0;
}

int OpenKeys() { return static_cast<int>(TheRegistry().open.size()); }

void RefuseRegistry(LONG openError, LONG queryError) {
  g_openError = openError;
  g_queryError = queryError;
}

}  // namespace shim

using shim::TheRegistry;

extern "C" {

LONG RegOpenKeyExA(HKEY root, const char* path, DWORD, REGSAM access, HKEY* key) {
  if (!shim::IsRoot(root) && !shim::LiveHandle(root)) return ERROR_INVALID_HANDLE;
  if (shim::g_openError != ERROR_SUCCESS) return shim::g_openError;
  std::string full;
  if (!shim::FullPath(root, path, &full)) return ERROR_INVALID_PARAMETER;
  auto found = TheRegistry().keys.find(full);
  if (found == TheRegistry().keys.end()) return ERROR_FILE_NOT_FOUND;
  *key = shim::Handle(full, found->second, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY root, const char* path, DWORD, char*, DWORD, REGSAM access,
                     SECURITY_ATTRIBUTES*, HKEY* key, DWORD* disposition) {
  if (!shim::IsRoot(root) && !shim::LiveHandle(root)) return ERROR_INVALID_HANDLE;
  std::string full;
  if (!shim::FullPath(root, path, &full)) return ERROR_INVALID_PARAMETER;
  const bool existed = TheRegistry().keys.count(full) != 0;
  *key = shim::Handle(full, shim::MakeKey(full), access);
  if (disposition != nullptr)
    *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  const shim::StoredValue* value = nullptr;
  LONG status = shim::QueriedValue(key, name, data, size, &value);
  if (status != ERROR_SUCCESS) return status;
  return shim::Deliver(value->type, value->data, type, data, size);
}

// The stand-in keeps a value's bytes as the ANSI calls store them; the wide call gives a string
// value's text converted from the ANSI code page, as the registry converts between the two, and
// the bytes of any other type as they are.
LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::string narrow;
  for (const wchar_t* c = name != nullptr ? name : L""; *c != L'\0'; ++c) {
    narrow += static_cast<char>(*c);
  }
  const shim::StoredValue* value = nullptr;
  LONG status = shim::QueriedValue(key, narrow.c_str(), data, size, &value);
  if (status != ERROR_SUCCESS) return status;
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ && value->type != REG_MULTI_SZ) {
    return shim::Deliver(value->type, value->data, type, data, size);
  }
  const int bytes = static_cast<int>(value->data.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, value->data.data(), bytes, nullptr, 0);
  std::vector<wchar_t> wide(static_cast<size_t>(chars) + 1);
  MultiByteToWideChar(CP_ACP, 0, value->data.data(), bytes, wide.data(), chars);
  return shim::Deliver(value->type,
                       std::string(reinterpret_cast<const char*>(wide.data()),
                                   static_cast<size_t>(chars) * sizeof(wchar_t)),
                       type, data, size);
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!shim::LiveHandle(key)) return ERROR_INVALID_HANDLE;
  if ((key->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  shim::Key* stored = shim::KeyOf(key);
  if (stored == nullptr) return ERROR_KEY_DELETED;
  stored->values[shim::Lower(name != nullptr ? name : "")] = shim::StoredValue{
      type, std::string(reinterpret_cast<const char*>(data), size)};
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY root, const char* path) {
  if (!shim::IsRoot(root) && !shim::LiveHandle(root)) return ERROR_INVALID_HANDLE;
  std::string full;
  if (path == nullptr || *path == '\0' || !shim::FullPath(root, path, &full)) {
    return ERROR_INVALID_PARAMETER;
  }
  auto found = TheRegistry().keys.find(full);
  if (found == TheRegistry().keys.end()) return ERROR_FILE_NOT_FOUND;
  if (shim::HasSubkeys(full)) return ERROR_ACCESS_DENIED;
  TheRegistry().keys.erase(found);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (shim::IsRoot(key)) return ERROR_SUCCESS;
  if (!shim::LiveHandle(key)) shim::Misuse("RegCloseKey", "a handle that is not open");
  TheRegistry().open.erase(key);
  delete key;
  return ERROR_SUCCESS;
}

}  // extern "C"
