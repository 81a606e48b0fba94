// tdapi-selftest: proves TDAPI.dll on the machine it runs on. Each case drives the DLL beside
// this program against the stand-in manager, which the library starts from the stored path, in
// private registry keys of its own and on a desktop of its own; nothing of the user's settings
// is read or written. One line per case, the platform facts, and "N passed, M failed".
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/option_taker.h"
#include "manager_names.h"
#include "cases.h"
#include "report.h"
#include "runner.h"

namespace {

using tool_options::Takes;

// Exit codes: every case passed (skips included); a case failed; the run could not be made
// (no stand-in beside the program, no private key, no desktop); a window of the manager's
// class exists, so nothing was run; interrupted; a command line that was refused.
constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitCannotRun = 2;
constexpr int kExitManagerRunning = 3;
constexpr int kExitInterrupted = 4;
constexpr int kExitUsage = 64;

struct OptionRow {
  const char* name;
  Takes takes;
};

enum Option : size_t { kList, kCase, kJson, kHelp, kRunCase, kRoot, kRequestsAsCaller };

const OptionRow kOptions[] = {
    {"list", Takes::kNothing},
    {"case", Takes::kValue},
    {"json", Takes::kValue},
    {"help", Takes::kNothing},
    {"run-case", Takes::kValue},
    {"registry-root", Takes::kValue},
    {"requests-as-caller", Takes::kNothing},
};

void PrintUsage(FILE* out) {
  fputs(
      "usage: tdapi-selftest [--case NAME]... [--json FILE]\n"
      "       tdapi-selftest --list\n"
      "\n"
      "Proves TDAPI.dll (the one beside this program) on this machine: a table of cases, each\n"
      "run against the stand-in manager beside it (standin_manager.exe), which the library\n"
      "starts itself from the stored program path. Nothing of this user's or this machine's\n"
      "settings is read or written: every case runs in a process of its own whose\n"
      "HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE point at private keys under\n"
      "HKEY_CURRENT_USER\\Software\\TDAPI self-test (RegOverridePredefKey), which the stand-in\n"
      "is told through TDSTANDIN_REGISTRY_ROOT, and on a desktop of its own; the keys are\n"
      "removed at the end, also after a failed case or Ctrl+C. When a window of the manager's\n"
      "class exists (the real manager, or a stand-in left running) it runs nothing.\n"
      "\n"
      "Prints one line per case: 'ok NAME' (with what the system did where it may do either\n"
      "of two things), 'FAIL NAME: what was expected, what happened', 'skip NAME: why' (what\n"
      "this machine lacks for it); then 'platform KEY=VALUE' lines (Windows version and build,\n"
      "processor, WOW64 or emulation, code pages, integrity level, session, desktop, the DLL);\n"
      "then 'N passed, M failed' (and ', K skipped'). The run takes well under a minute.\n"
      "\n"
      "Options:\n"
      "  --list        print the cases (name, group, what it shows) and exit\n"
      "  --case NAME   run only this case (given again, those cases)\n"
      "  --json FILE   also write the results and the platform facts as one JSON document\n"
      "                to FILE, to send with a bug report\n"
      "  --help        print this text\n"
      "(--run-case NAME --registry-root KEY and --requests-as-caller are how the self-test\n"
      "starts the processes of its cases.)\n"
      "\n"
      "Exit codes:\n"
      "   0  every case passed (skipped cases do not fail a run)\n"
      "   1  a case failed\n"
      "   2  the run could not be made (no stand-in beside the program, no private key)\n"
      "   3  a window of the manager's class exists: nothing was run or changed\n"
      "   4  interrupted (Ctrl+C): what had started was ended and the private keys removed\n"
      "  64  bad command line\n",
      out);
}

int UsageError(const std::string& message) {
  fprintf(stderr, "tdapi-selftest: %s\nRun 'tdapi-selftest --help' for the options.\n",
          message.c_str());
  return kExitUsage;
}

void Show(const selftest::CaseReport& report) {
  printf("%s\n", selftest::CaseLine(report).c_str());
  fflush(stdout);
}

struct Request {
  bool list = false;
  bool help = false;
  bool requestsAsCaller = false;
  std::vector<std::string> cases;
  std::string json;
  std::string runCase;
  std::string root;
};

bool TakeRequest(int argc, char** argv, Request* request, std::string* error) {
  for (const tool_options::Item& item :
       tool_options::TakeOptions(tool_options::Words(argv + 1, argv + argc), kOptions)) {
    if (item.option == tool_options::kNoOption) {
      *error = "unexpected argument '" + item.word + "'";
      return false;
    }
    if (item.missing) {
      *error = item.word + " needs a value";
      return false;
    }
    switch (static_cast<Option>(item.option)) {
      case kList: request->list = true; break;
      case kHelp: request->help = true; break;
      case kCase: request->cases.push_back(item.value); break;
      case kJson: request->json = item.value; break;
      case kRunCase: request->runCase = item.value; break;
      case kRoot: request->root = item.value; break;
      case kRequestsAsCaller: request->requestsAsCaller = true; break;
    }
  }
  return true;
}

int ListCases() {
  for (const selftest::Case& row : selftest::AllCases()) {
    printf("%-34s  %-24s  %s\n", row.name, row.group, row.shows);
  }
  return kExitPassed;
}

int RunAll(const Request& request) {
  std::vector<const selftest::Case*> cases;
  for (const std::string& name : request.cases) {
    const selftest::Case* row = selftest::FindCase(name);
    if (row == nullptr) return UsageError("unknown case '" + name + "' (--list names them)");
    cases.push_back(row);
  }
  if (cases.empty()) {
    for (const selftest::Case& row : selftest::AllCases()) cases.push_back(&row);
  }
  // The manager's window, on this desktop, comes first: with the real manager running, or a
  // stand-in left behind, nothing is touched.
  if (FindWindowA(manager_names::kManagerWindowClass, nullptr) != nullptr) {
    fprintf(stderr,
            "tdapi-selftest: a window of the sync manager's class (\"%s\") is open: the sync "
            "manager, or a stand-in manager left running, runs on this desktop. Close it (the "
            "stand-in: 'tdctl stop', or end standin_manager.exe) and run the self-test again. "
            "Nothing was run or changed.\n",
            manager_names::kManagerWindowClass);
    return kExitManagerRunning;
  }
  if (GetFileAttributesA(selftest::StandinPath().c_str()) == INVALID_FILE_ATTRIBUTES) {
    fprintf(stderr, "tdapi-selftest: no stand-in manager at %s; it ships beside this program.\n",
            selftest::StandinPath().c_str());
    return kExitCannotRun;
  }

  std::vector<selftest::CaseReport> reports;
  std::string error;
  const selftest::RunEnd end = selftest::RunCases(cases, Show, &reports, &error);
  const std::vector<selftest::Fact> facts = selftest::PlatformFacts();
  for (const selftest::Fact& fact : facts) printf("platform %s=%s\n", fact.key, fact.value.c_str());
  const selftest::Summary summary = selftest::Count(reports);
  int exitCode = summary.failed == 0 ? kExitPassed : kExitFailed;
  const char* ended = "done";
  if (end == selftest::RunEnd::kCannotRun) {
    fprintf(stderr, "tdapi-selftest: %s\n", error.c_str());
    exitCode = kExitCannotRun;
    ended = "could not run";
  } else if (end == selftest::RunEnd::kInterrupted) {
    fputs("tdapi-selftest: interrupted; what had started was ended, the private keys removed\n",
          stderr);
    exitCode = kExitInterrupted;
    ended = "interrupted";
  }
  printf("%s\n", selftest::SummaryLine(summary).c_str());
  fflush(stdout);
  if (!request.json.empty() &&
      !selftest::WriteJson(request.json, reports, facts, summary, ended, exitCode)) {
    fprintf(stderr, "tdapi-selftest: cannot write %s\n", request.json.c_str());
    if (exitCode == kExitPassed) exitCode = kExitCannotRun;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  std::string error;
  if (!TakeRequest(argc, argv, &request, &error)) return UsageError(error);
  if (request.help) {
    PrintUsage(stdout);
    return kExitPassed;
  }
  if (request.requestsAsCaller) return selftest::RunRequestsAsCaller();
  if (!request.runCase.empty()) {
    const selftest::Case* row = selftest::FindCase(request.runCase);
    if (row == nullptr || request.root.empty())
      return UsageError("--run-case needs a known case and --registry-root");
    return selftest::RunCaseHere(*row, request.root);
  }
  if (request.list) return ListCases();
  return RunAll(request);
}
