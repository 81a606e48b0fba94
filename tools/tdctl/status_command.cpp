// status: one report for support and installers. It looks at the manager (its window; the
// interface check and the sync status when it runs), reads the five transports, and explains
// what a start would make of the stored program path. It changes nothing.
#include "bounded_call.h"
#include "commands.h"
#include "escaped_text.h"
#include "manager_state.h"
#include "outcome.h"
#include "result_codes.h"
#include "stored_path.h"
#include "transports.h"
#include "usage.h"

namespace tdctl {
namespace {

void ReportManager() {
  bool window = ManagerWindowExists();
  PrintItem("window", "manager window", window ? "exists (running)" : "none (not running)",
            Field::Flag(window));

  bool serving = false;
  TDRESULT check = TDERR_NOT_RUNNING;
  if (window) {
    check = Bounded("TdCheckApiStatus", TdCheckApiStatus);
    serving = check == TD_OK;
  }
  PrintItem("serving", "interface",
            serving ? "served" : (window ? "not confirmed" : "not served (not running)"),
            Field::Flag(serving));

  DWORD sync = 0;
  TDRESULT syncResult = window ? Bounded("TdGetSyncStatus", [&] { return TdGetSyncStatus(&sync); })
                               : TDERR_NOT_RUNNING;
  if (syncResult == TD_OK) {
    PrintItem("sync", "synchronisation", sync != 0 ? "in progress (1)" : "not in progress (0)",
              Field::Number(sync));
  } else {
    PrintValue("synchronisation", "unknown (the manager is not running)");
  }
}

void ReportTransports() {
  for (const Transport& transport : kTransports) ReadTransport(transport);
}

// "REG_SZ, 43 bytes: C:\...\x.exe (file exists)", or "none".
void ReportPath(const char* keyPrefix, const char* label, const StoredPath& path, bool hidden) {
  std::string text = TypeName(path);
  if (path.present) {
    text += ", " + std::to_string(path.length) + " bytes";
    if (path.type == REG_SZ || path.type == REG_EXPAND_SZ || path.type == REG_MULTI_SZ) {
      text += ": " + Escaped(path.text, Escaping::kText);
      if (!path.ansiKeepsText) text += " (characters the ANSI code page cannot hold)";
      else if (path.folder) text += " (a folder)";
      else text += path.fileExists ? " (file exists)" : " (no such file)";
    }
    // A start reads the machine-wide value only when no per-user text is there.
    if (hidden) text += ", hidden by the per-user value";
  }
  PrintValue(label, text);
  std::string key = keyPrefix;
  PrintField((key + "_type").c_str(), Field::Text(TypeName(path)));
  PrintField((key + "_length").c_str(), Field::Number(path.length));
  PrintField((key).c_str(), Field::Text(path.text));
  PrintField((key + "_exists").c_str(), Field::Flag(path.fileExists));
}

}  // namespace

int RunStatus(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  ReportManager();
  ReportTransports();
  StartDiagnosis start = DiagnoseStart();
  bool machineHidden = start.machine.present && !start.machineRead;
  ReportPath("user_path", "per-user path", start.user, false);
  ReportPath("machine_path", "machine-wide path", start.machine, machineHidden);
  PrintField("machine_path_hidden", Field::Flag(machineHidden));
  PrintField("start_path", Field::Text(start.startPath));
  PrintField("problem", Field::Text(ProblemWord(start.problem)));
  std::string diagnosis = start.diagnosis;
  if (machineHidden && start.problem != Problem::kNone) {
    diagnosis += "; the per-user value hides the machine-wide path";
  }
  PrintItem("diagnosis", "diagnosis", diagnosis, Field::Text(diagnosis));
  return Finish(start.problem == Problem::kNone ? 0 : kExitStartBlocked);
}

}  // namespace tdctl
