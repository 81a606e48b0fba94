#include "registry_double.h"

#include <algorithm>
#include <cstring>

namespace test_support {

const settings::RegistryCalls RegistryDouble::kCalls = {&Open, &Create, &Query, &QueryWide,
                                                        &Set,  &Remove, &Close};

RegistryDouble::RegistryDouble() : SeamDouble(settings::ReplaceRegistryCalls, kCalls) {}

RegistryDouble::~RegistryDouble() {
  for (HKEY key : open_) Below().close(key);
}

void RegistryDouble::FakeQuery(int nth, LONG status, DWORD type, const std::string& bytes,
                               DWORD reportedSize) {
  faked_.nth = nth;
  faked_.status = status;
  faked_.type = type;
  faked_.bytes = bytes;
  faked_.size = reportedSize;
}

LONG RegistryDouble::Track(LONG status, HKEY* key) {
  if (status == ERROR_SUCCESS) Active().open_.insert(*key);
  return status;
}

LONG RegistryDouble::Open(HKEY root, const char* path, REGSAM access, HKEY* key) {
  LONG error;
  if (Active().Refused(RegistryCall::kOpen, &error)) return error;
  return Track(Active().Below().open(root, path, access, key), key);
}

LONG RegistryDouble::Create(HKEY root, const char* path, REGSAM access, HKEY* key,
                            DWORD* disposition) {
  LONG error;
  if (Active().Refused(RegistryCall::kCreate, &error)) return error;
  return Track(Active().Below().create(root, path, access, key, disposition), key);
}

// Whether the query just counted is the faked one; if so, its answer is given.
bool RegistryDouble::Faked(DWORD* type, BYTE* data, DWORD* size, LONG* status) {
  const FakedQuery& faked = Active().faked_;
  if (Active().CallsOf(RegistryCall::kQuery) != faked.nth) return false;
  if (data != nullptr && size != nullptr) {
    memcpy(data, faked.bytes.data(), std::min<size_t>(*size, faked.bytes.size()));
  }
  if (type != nullptr) *type = faked.type;
  if (size != nullptr) *size = faked.size;
  *status = faked.status;
  return true;
}

LONG RegistryDouble::Query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  LONG status;
  if (Active().Refused(RegistryCall::kQuery, &status)) return status;
  if (Faked(type, data, size, &status)) return status;
  return Active().Below().query(key, name, type, data, size);
}

LONG RegistryDouble::QueryWide(HKEY key, const wchar_t* name, DWORD* type, BYTE* data,
                               DWORD* size) {
  LONG status;
  if (Active().Refused(RegistryCall::kQuery, &status)) return status;
  if (Faked(type, data, size, &status)) return status;
  return Active().Below().queryWide(key, name, type, data, size);
}

LONG RegistryDouble::Set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  LONG error;
  if (Active().Refused(RegistryCall::kSet, &error)) return error;
  return Active().Below().set(key, name, type, data, size);
}

LONG RegistryDouble::Remove(HKEY root, const char* path) {
  LONG error;
  if (Active().Refused(RegistryCall::kRemove, &error)) return error;
  return Active().Below().remove(root, path);
}

// A refused close leaves the key open, and tracked, until the double goes.
LONG RegistryDouble::Close(HKEY key) {
  LONG error;
  if (Active().Refused(RegistryCall::kClose, &error)) return error;
  Active().open_.erase(key);
  return Active().Below().close(key);
}

}  // namespace test_support
