// The settings store's registry calls as a test sees them: every call goes on to the system, is
// counted, and the keys it opens are tracked until they are closed; one kind of call can be made
// to fail with a chosen error, which the real registry will not do on demand.
#pragma once

#include <windows.h>

#include <string>

#include "settings/registry_calls.h"

namespace settings_test {

enum class Call { kOpen, kCreate, kQuery, kSet, kRemove, kClose };

class RegistryLedger {
 public:
  RegistryLedger();   // puts the ledger's calls in place
  ~RegistryLedger();  // puts back the calls it replaced
  RegistryLedger(const RegistryLedger&) = delete;
  RegistryLedger& operator=(const RegistryLedger&) = delete;

  // From the nth call of this kind on (1: the first), the call does nothing and returns error.
  // Closing is never refused.
  void Refuse(Call call, LONG error, int nth = 1);

  // The nth query answers by itself: it copies as much of bytes as the caller's size allows into
  // the caller's data (if any), reports type and reportedSize, and returns status. This is how a
  // test hands the store a reply that the system gives only rarely (an unterminated string whose
  // buffer happens to hold more characters behind it, say).
  void FakeQuery(int nth, LONG status, DWORD type, const std::string& bytes, DWORD reportedSize);

  // Calls of every kind made so far.
  int Calls() const;
  int CallsOf(Call call) const;
  // Keys opened or created and not yet closed.
  int OpenKeys() const;

 private:
  const settings::RegistryCalls* previous_;  // put back when the ledger goes
};

}  // namespace settings_test
