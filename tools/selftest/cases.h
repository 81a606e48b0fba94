// The cases of the self-test, one function each, grouped by file as the reference groups the
// functions; case_table.cpp names them in one table.
#pragma once

#include "case_kit.h"

namespace selftest {

// The eight requests, each of which needs the manager's window; out is the one TdGetSyncStatus
// stores through.
struct RequestRow {
  const char* call;
  TDRESULT (*make)(DWORD* out);
};
constexpr size_t kRequestCount = 8;
extern const RequestRow kRequestRows[kRequestCount];

// cases_calls.cpp: what needs no manager.
void VersionIsOnePointTwo(Check* check);
void OrdinalsMatchNames(Check* check);
void RequestsWithoutManager(Check* check);
void BadArgumentsLeaveOutputsAlone(Check* check);

// cases_requests.cpp: the requests and the transports, with a manager and without.
void RequestsReachManager(Check* check);
void UnacknowledgedCheck(Check* check);
void TransportsWithoutManager(Check* check);
void TransportsWithManager(Check* check);
void TransportNotConfirmed(Check* check);
void TransportOddStoredValues(Check* check);

// cases_process.cpp: stop, start and restart.
void StartWithSwitches(Check* check);
void StartWithoutSwitches(Check* check);
void StartWhenRunning(Check* check);
void StartFromMachinePath(Check* check);
void StartPathProblems(Check* check);
void StopAndRestart(Check* check);
void StopRefused(Check* check);
void LingeringManagerStop(Check* check);
void LingeringManagerRestart(Check* check);

// cases_desktop.cpp: what the desktop does around a call.
void SentMessagesDuringWait(Check* check);
void WindowGoneDuringRequest(Check* check);
void HungManagerRequestIsBounded(Check* check);
void BusyManagerIsWaitedFor(Check* check);
void ManagerOfHigherIntegrity(Check* check);

// The option by which ManagerOfHigherIntegrity starts this program as a caller of low
// integrity, and what that caller runs: each request once, its result printed.
constexpr wchar_t kLowCallerOption[] = L"--requests-as-caller";
int RunRequestsAsCaller();

}  // namespace selftest
