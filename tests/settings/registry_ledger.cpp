/*
 * Stands in for the system registry calls by swapping in a table of plain functions that count,
 * optionally fail, and then forward each call. Those functions receive no object, so counts, the
 * planned failure, the faked reply and the open keys live in one global state, which suits one
 * ledger at a time. Constructing a ledger clears that state and installs the table; refusals and
 * fakes are set after that, before the code under test runs.
 */
#include "registry_ledger.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "settings/registry_calls.h"

namespace settings_test {
namespace {

// Must equal the number of Call enumerators, since their values index the calls array.
constexpr int kKinds = 6;

struct State {
  int calls[kKinds] = {};
  Call refused = Call::kOpen;
  LONG error = ERROR_SUCCESS;  // ERROR_SUCCESS: nothing refused
  int refuseFrom = 0;
  int fakeQuery = 0;  // 0: none
  LONG fakeStatus = ERROR_SUCCESS;
  DWORD fakeType = REG_NONE;
  std::string fakeBytes;
  DWORD fakeSize = 0;
  std::set<HKEY> open;
};

State g_state;

const settings::RegistryCalls& System() { return settings::SystemRegistry(); }

// Counts the call; true when it is to be refused.
bool Refused(Call call) {
  // Counting comes first, so refused calls count too. With nth 2, the first call gets number 1 and
  // passes; the second and later ones are refused.
  int number = ++g_state.calls[static_cast<int>(call)];
  return g_state.error != ERROR_SUCCESS && g_state.refused == call && number >= g_state.refuseFrom;
}

LONG Track(LONG status, HKEY* key) {
  // The handle is read only on success, when the system has filled it in.
  if (status == ERROR_SUCCESS) g_state.open.insert(*key);
  return status;
}

LONG Open(HKEY root, const char* path, REGSAM access, HKEY* key) {
  if (Refused(Call::kOpen)) return g_state.error;
  return Track(System().open(root, path, access, key), key);
}

LONG Create(HKEY root, const char* path, REGSAM access, HKEY* key, DWORD* disposition) {
  if (Refused(Call::kCreate)) return g_state.error;
  return Track(System().create(root, path, access, key, disposition), key);
}

LONG Query(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  if (Refused(Call::kQuery)) return g_state.error;
  // Refused has already counted this query, so numbers start at 1 and a fakeQuery of 0 never
  // matches.
  if (g_state.calls[static_cast<int>(Call::kQuery)] == g_state.fakeQuery) {
    if (data != nullptr && size != nullptr) {
      // Uses the caller's capacity before it is overwritten below: 16 fake bytes into a 4-byte
      // buffer copy 4, whatever size is then reported.
      memcpy(data, g_state.fakeBytes.data(), std::min<size_t>(*size, g_state.fakeBytes.size()));
    }
    if (type != nullptr) *type = g_state.fakeType;
    if (size != nullptr) *size = g_state.fakeSize;
    return g_state.fakeStatus;
  }
  return System().query(key, name, type, data, size);
}

LONG Set(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  if (Refused(Call::kSet)) return g_state.error;
  return System().set(key, name, type, data, size);
}

LONG Remove(HKEY root, const char* path) {
  if (Refused(Call::kRemove)) return g_state.error;
  return System().remove(root, path);
}

// Never refused: a key that cannot be closed is not a case the library can do anything about.
LONG Close(HKEY key) {
  ++g_state.calls[static_cast<int>(Call::kClose)];
  g_state.open.erase(key);
  return System().close(key);
}

// Positional: the order must match the members of RegistryCalls.
const settings::RegistryCalls kLedgerCalls = {&Open, &Create, &Query, &Set, &Remove, &Close};

}  // namespace

RegistryLedger::RegistryLedger() {
  g_state = State();
  previous_ = settings::ReplaceRegistryCalls(&kLedgerCalls);
}

RegistryLedger::~RegistryLedger() {
  // The loop below closes through System() because Close would erase from the set being iterated.
  settings::ReplaceRegistryCalls(previous_);
  // Keys a failed test left open are closed, so that the next case starts clean.
  for (HKEY key : g_state.open) System().close(key);
  g_state = State();
}

// Holds one refusal; a second call replaces the first.
void RegistryLedger::Refuse(Call call, LONG error, int nth) {
  g_state.refused = call;
  g_state.error = error;
  g_state.refuseFrom = nth;
}

void RegistryLedger::FakeQuery(int nth, LONG status, DWORD type, const std::string& bytes,
                               DWORD reportedSize) {
  g_state.fakeQuery = nth;
  g_state.fakeStatus = status;
  g_state.fakeType = type;
  g_state.fakeBytes = bytes;
  g_state.fakeSize = reportedSize;
}

int RegistryLedger::Calls() const {
  int total = 0;
  for (int count : g_state.calls) total += count;
  return total;
}

int RegistryLedger::CallsOf(Call call) const { return g_state.calls[static_cast<int>(call)]; }

int RegistryLedger::OpenKeys() const { return static_cast<int>(g_state.open.size()); }

}  // namespace settings_test
