// How the cases run. Each case runs in a child process of the self-test on a desktop of its
// own, so that the manager windows of cases that run side by side never meet, and with
// registry roots of its own under one private root of the run, which the child points its
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE at and names the stand-in it starts. The runner
// ends every process a case leaves (a job holds them, and the case's desktop is swept), and
// removes the private root at the end, also after a failed or crashed case and on Ctrl+C.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "case_kit.h"

namespace selftest {

// The verdict line a case's process prints for the runner: "ok", "fail" or "skip", and the
// detail after one space.
constexpr char kOkWord[] = "ok";
constexpr char kFailWord[] = "fail";
constexpr char kSkipWord[] = "skip";

struct CaseReport {
  const Case* row = nullptr;
  Verdict verdict = Verdict::kFail;
  std::string detail;
  DWORD ms = 0;
};

// The child's side: points the registry roots at root, tells the stand-in the same, runs the
// case, ends the managers it left, and prints its verdict line. Returns the exit code.
int RunCaseHere(const Case& row, const std::string& root);

enum class RunEnd {
  kDone,
  kInterrupted,  // Ctrl+C (or the console closing): the cases not finished were ended
  kCannotRun,    // the run's private root or a case's desktop could not be made
};

// Runs the cases and hands each report to shown in the order of cases, as soon as it and those
// before it are done. error says why for kCannotRun.
RunEnd RunCases(const std::vector<const Case*>& cases, void (*shown)(const CaseReport&),
                std::vector<CaseReport>* reports, std::string* error);

// The private root of a run lies under this key of HKEY_CURRENT_USER.
constexpr char kPrivateParent[] = "Software\\TDAPI self-test";

}  // namespace selftest
