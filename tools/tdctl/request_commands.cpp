// The commands that are one request each to the running manager, and the version.
#include <cstdio>

#include "bounded_call.h"
#include "commands.h"
#include "outcome.h"
#include "result_codes.h"
#include "usage.h"
#include "value_argument.h"
#include "words.h"

namespace tdctl {
namespace {

// Refuses leftover arguments before the call, so a mistyped command line sends no request. Nothing
// ties exportName to call: each caller has to pass the name that belongs to the function.
int NoArguments(const Command& self, const Arguments& arguments, const char* exportName,
                TDRESULT(WINAPI* call)()) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  return Report(Bounded(exportName, call));
}

// Takes exactly one value. The two count checks come before the parse, so arguments[0] and
// arguments[1] are read only when they exist, and call runs only with a value that parsed.
int OneValue(const Command& self, const Arguments& arguments, const char* exportName,
             TDRESULT(WINAPI* call)(DWORD)) {
  if (arguments.empty()) return UsageError(&self, "missing <value>");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  DWORD value = 0;
  if (!ParseValue32(arguments[0], &value)) {
    return UsageError(&self, "bad value '" + arguments[0] + "': " + kValueRange);
  }
  // The lambda binds the parsed value, so that Bounded gets a callable without parameters, as it
  // does from NoArguments.
  return Report(Bounded(exportName, [&] { return call(value); }));
}

}  // namespace

void PrintApiVersion(DWORD version) {
  char text[48];
  // The high word is the major number and the low word the minor one, both in decimal: 0x00070002
  // gives "7.2". The longest text, "65535.65535", fits the buffer.
  snprintf(text, sizeof text, "%lu.%lu", (version >> 16) & 0xFFFFUL, version & 0xFFFFUL);
  PrintValue("API version", std::string(text) + " (" + Hex32(version) + ")");
  PrintField("api_version", Field::Text(text));
  PrintField("api_version_code", Field::Text(Hex32(version)));
}

int RunVersion(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  DWORD version = 0;
  TDRESULT result = Bounded("TdGetApiVersion", [&] { return TdGetApiVersion(&version); });
  // Without this test a failed call could show the initial 0 as version 0.0.
  if (result == TD_OK) PrintApiVersion(version);
  return Report(result);
}

int RunCheck(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  TDRESULT result = Bounded("TdCheckApiStatus", TdCheckApiStatus);
  if (result == TD_OK) {
    PrintItem("serving", "manager", "running, serves this interface", Field::Flag(true));
  }
  return Report(result);
}

int RunSyncStatus(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  DWORD status = 0;
  TDRESULT result = Bounded("TdGetSyncStatus", [&] { return TdGetSyncStatus(&status); });
  if (result == TD_OK) {
    PrintItem("sync", "synchronisation", status != 0 ? "in progress (1)" : "not in progress (0)",
              Field::Number(status));
  }
  return Report(result);
}

int RunShow(const Command& self, const Arguments& arguments) {
  if (arguments.empty()) return UsageError(&self, "missing dialog: custom or setup");
  if (arguments.size() > 1) return UnexpectedArgument(self, arguments[1]);
  // The word is matched before anything is called, so an unknown dialog ends as a usage error and
  // no request is made.
  if (IsWord(arguments[0], "custom")) {
    return Report(Bounded("TdDisplayCustomDlg", TdDisplayCustomDlg));
  }
  if (IsWord(arguments[0], "setup")) return Report(Bounded("TdDisplaySetupDlg", TdDisplaySetupDlg));
  return UsageError(&self, "unknown dialog '" + arguments[0] + "': give custom or setup");
}

int RunLog(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, "TdDisplayLog", TdDisplayLog);
}

int RunFileLink(const Command& self, const Arguments& arguments) {
  return OneValue(self, arguments, "TdDisplayFileLink", TdDisplayFileLink);
}

int RunResetComm(const Command& self, const Arguments& arguments) {
  return NoArguments(self, arguments, "TdResetComm", TdResetComm);
}

// Does not go through NoArguments, because the result has to be looked at between the call and
// Report.
int RunRefreshConduits(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  TDRESULT result = Bounded("TdRefreshConduitInfo", TdRefreshConduitInfo);
  // A running manager's reply is the result; one that is no result code is its own answer.
  if (FindResultCode(result) == nullptr) {
    // A reply of 0x00000005 has no row, so it is printed here and ExitCodeFor maps it to 11. A
    // reply equal to a code in the table prints no such item and reads as that code.
    PrintItem("reply", "manager reply", Hex32(result), Field::Text(Hex32(result)));
  }
  return Report(result);
}

}  // namespace tdctl
