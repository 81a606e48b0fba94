// The settings' registry calls as a test sees them: every call goes on to the system and is
// counted, and the keys that opens and creates hand out are tracked until they are closed. A
// refused call does nothing and returns its error, which the real registry will not do on
// demand.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>

#include "seam_double.h"
#include "settings/registry_calls.h"

namespace test_support {

enum class RegistryCall { kOpen, kCreate, kQuery, kSet, kRemove, kClose };

class RegistryDouble
    : public SeamDouble<RegistryDouble, settings::RegistryCalls, RegistryCall, LONG> {
 public:
  RegistryDouble();
  // Closes the keys still open (a failed test's, or those whose close was refused), so that the
  // next case starts clean.
  ~RegistryDouble();

  // The nth query answers by itself: it copies as much of bytes as the caller's size allows into
  // the caller's data (if any), reports type and reportedSize, and returns status. This is how a
  // test hands the store a reply that the system gives only rarely (an unterminated string whose
  // buffer happens to hold more characters behind it, say).
  void FakeQuery(int nth, LONG status, DWORD type, const std::string& bytes, DWORD reportedSize);

  // Before the nth query, does what another writer of the registry would do meanwhile.
  void BeforeQuery(int nth, std::function<void()> writer);

  // From here on, reports a key handed out twice, and a query, write or close through a key that
  // the double has not handed out (or has seen closed).
  void CheckKeys() { checkKeys_ = true; }

  // Keys opened or created and not yet closed.
  int OpenKeys() const { return static_cast<int>(open_.size()); }

 private:
  static LONG Open(HKEY root, const char* path, REGSAM access, HKEY* key);
  static LONG Create(HKEY root, const char* path, REGSAM access, HKEY* key, DWORD* disposition);
  static LONG Query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
  // Counted, refused and faked as a query; one that goes on is the system's wide query.
  static LONG QueryWide(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);
  static bool Faked(DWORD* type, BYTE* data, DWORD* size, LONG* status);
  static bool Intercepted(HKEY key, DWORD* type, BYTE* data, DWORD* size, LONG* status);
  static LONG Set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
  static LONG Remove(HKEY root, const char* path);
  static LONG Close(HKEY key);
  static LONG Track(LONG status, HKEY* key);

  static const settings::RegistryCalls kCalls;

  struct FakedQuery {
    int nth = 0;  // 0: none
    LONG status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string bytes;
    DWORD size = 0;
  };
  // Reports a key that is not open, when keys are checked.
  void ExpectOpen(HKEY key, const char* call) const;

  FakedQuery faked_;
  int writerBefore_ = 0;  // 0: no writer
  std::function<void()> writer_;
  bool checkKeys_ = false;
  std::set<HKEY> open_;
};

}  // namespace test_support
