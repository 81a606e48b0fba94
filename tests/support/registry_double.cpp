#include "registry_double.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "failure.h"

namespace test_support {

const settings::RegistryCalls RegistryDouble::kCalls = {&Open, &Create, &Query, &QueryWide,
                                                        &Set,  &Remove, &Close};

RegistryDouble::RegistryDouble() : SeamDouble(settings::ReplaceRegistryCalls, kCalls) {}

RegistryDouble::~RegistryDouble() {
  // Runs before the base destructor puts the old table back. Going straight to Below() means these
  // closes are neither counted nor refused.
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

void RegistryDouble::BeforeQuery(int nth, std::function<void()> writer) {
  writerBefore_ = nth;
  writer_ = std::move(writer);
}

void RegistryDouble::ExpectOpen(HKEY key, const char* call) const {
  if (checkKeys_ && open_.count(key) == 0) {
    ReportFailure(std::string("a ") + call + " through a key that is not open");
  }
}

LONG RegistryDouble::Track(LONG status, HKEY* key) {
  if (status != ERROR_SUCCESS) return status;
  if (!Active().open_.insert(*key).second && Active().checkKeys_) {
    ReportFailure("a key handle given out twice");
  }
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

// What comes before a query of either kind: the key's check, the other writer, a refusal and
// the faked answer. True when one of them settled the query's outcome in *status.
bool RegistryDouble::Intercepted(HKEY key, DWORD* type, BYTE* data, DWORD* size, LONG* status) {
  RegistryDouble& self = Active();
  self.ExpectOpen(key, "query");
  if (self.writer_ && self.CallsOf(RegistryCall::kQuery) + 1 == self.writerBefore_) self.writer_();
  if (self.Refused(RegistryCall::kQuery, status)) return true;
  return Faked(type, data, size, status);
}

LONG RegistryDouble::Query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  LONG status;
  if (Intercepted(key, type, data, size, &status)) return status;
  return Active().Below().query(key, name, type, data, size);
}

LONG RegistryDouble::QueryWide(HKEY key, const wchar_t* name, DWORD* type, BYTE* data,
                               DWORD* size) {
  LONG status;
  if (Intercepted(key, type, data, size, &status)) return status;
  return Active().Below().queryWide(key, name, type, data, size);
}

LONG RegistryDouble::Set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  Active().ExpectOpen(key, "write");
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
  Active().ExpectOpen(key, "close");
  LONG error;
  if (Active().Refused(RegistryCall::kClose, &error)) return error;
  Active().open_.erase(key);
  return Active().Below().close(key);
}

}  // namespace test_support
