// The commands that are one request each to the running manager, and the version.
#include <cstdio>

#include "commands.h"
#include "outcome.h"
#include "result_codes.h"
#include "usage.h"
#include "value_argument.h"

namespace tdctl {
namespace {

int NoArguments(const Command& self, const Arguments& arguments, TDRESULT (WINAPI* call)()) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  return Report(call());
}

int OneValue(const Command& self, const Arguments& arguments, TDRESULT (WINAPI* call)(DWORD)) {
  if (arguments.empty()) return UsageError(&self, "missing <value>");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  DWORD value = 0;
  if (!ParseValue32(arguments[0], &value)) {
    return UsageError(&self, "bad value '" + arguments[0] + "': " + kValueRange);
  }
  return Report(call(value));
}

}  // namespace

int RunVersion(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  DWORD version = 0;
  TDRESULT result = TdGetApiVersion(&version);
  if (result == TD_OK) {
    char text[48];
    snprintf(text, sizeof text, "%lu.%lu (%s)", (version >> 16) & 0xFFFFUL, version & 0xFFFFUL,
             Hex32(version).c_str());
    PrintValue("API version", text);
  }
  return Report(result);
}

int RunCheck(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  TDRESULT result = TdCheckApiStatus();
  if (result == TD_OK) PrintValue("manager", "running, serves this interface");
  return Report(result);
}

int RunSyncStatus(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  DWORD status = 0;
  TDRESULT result = TdGetSyncStatus(&status);
  if (result == TD_OK) {
    PrintValue("synchronisation", status != 0 ? "in progress (1)" : "not in progress (0)");
  }
  return Report(result);
}

int RunShow(const Command& self, const Arguments& arguments) {
  if (arguments.empty()) return UsageError(&self, "missing dialog: custom or setup");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  if (arguments[0] == "custom") return Report(TdDisplayCustomDlg());
  if (arguments[0] == "setup") return Report(TdDisplaySetupDlg());
  return UsageError(&self, "unknown dialog '" + arguments[0] + "': give custom or setup");
}

int RunLog(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, TdDisplayLog);
}

int RunFileLink(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, TdDisplayFileLink);
}

int RunResetComm(const Command& self, const Arguments& arguments) {
  return NoArguments(self, arguments, TdResetComm);
}

int RunRefreshConduits(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  TDRESULT result = TdRefreshConduitInfo();
  // A running manager's reply is the result; one that is no result code is its own answer.
  if (FindResultCode(result) == nullptr) PrintValue("manager reply", Hex32(result));
  return Report(result);
}

}  // namespace tdctl
