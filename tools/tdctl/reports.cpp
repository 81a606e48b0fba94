// The reports that read the system beside the library.
//
// status: the manager (its window; the interface check and the sync status when it runs), the
// five transports, and what a start would make of the stored program path. The start's own read
// (process_control::ReadManagerPath, linked from tdapi_path) says which value decides and how
// its read ends; tdctl looks at both stored values as well, with the registry API, for what that
// read does not give: the whole text, a machine-wide value that the per-user one hides,
// characters that the ANSI code page cannot hold (which tdctl's ANSI output shows as others),
// and what the text names on disk. Nothing is written and the manager is not asked about the
// path.
//
// --version: tdctl's own version, the file version of the TDAPI.dll it has loaded, and the
// interface version that library serves.
#include <cstring>
#include <vector>

#include "bounded_call.h"
#include "commands.h"
#include "common/win32_holders.h"
#include "manager_path.h"
#include "output.h"

namespace tdctl {
namespace {

using manager_names::kCoreSection;
using manager_names::kManagerPathValue;
using process_control::kPathBufferSize;

// ---- The stored values as they stand.

std::string KeyPathOf(const char* prefix) { return std::string(prefix) + kCoreSection; }

// What the path names: nothing, a file or a folder.
enum class Found { kNothing, kFile, kFolder };

Found Find(const std::string& path) {
  if (path.empty()) return Found::kNothing;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Found::kNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Found::kFolder : Found::kFile;
}

bool FileExists(const std::string& path) { return Find(path) == Found::kFile; }

// The same for the path as the start reads it: wide text, which no code page narrows.
Found Find(const std::wstring& path) {
  if (path.empty()) return Found::kNothing;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Found::kNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Found::kFolder : Found::kFile;
}

// One stored value, as found.
struct StoredValue {
  bool present = false;     // the value exists
  DWORD type = REG_NONE;    // its type, when present
  DWORD length = 0;         // its data in bytes, as stored
  std::string text;         // the text up to its first zero byte (string types only)
  std::wstring wide;        // the same read as wide text, as the start reads it
  bool fileExists = false;  // text names an existing file (relative: from the working directory)
  bool folder = false;      // text names an existing folder
  // False when the text holds characters that the ANSI code page cannot hold: the ANSI read
  // that gave text has put others in their place.
  bool ansiKeepsText = true;
};

// The value read as wide text into *wide; false when that is not what the ANSI read gave: a
// character that the ANSI code page cannot hold comes out of that read as another ('?', or a
// look-alike).
bool AnsiReadKeepsText(HKEY key, const std::string& ansiText, std::wstring* wide) {
  *wide = AnsiToWide(ansiText);
  const std::wstring name = AnsiToWide(kManagerPathValue);
  DWORD length = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &length) != ERROR_SUCCESS) {
    return true;
  }
  std::vector<wchar_t> data(length / sizeof(wchar_t) + 1, L'\0');
  DWORD got = length;
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                       &got) != ERROR_SUCCESS) {
    return true;
  }
  wide->assign(data.data(), wcsnlen(data.data(), got / sizeof(wchar_t)));
  return AnsiToWide(ansiText) == *wide;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The value under one root, whole, whatever the start would make of it.
StoredValue LookAt(HKEY hive, const char* prefix) {
  StoredValue value;
  win32::UniqueKey key;
  // The machine-wide key in the manager's view, as the library reads it.
  REGSAM view = hive == HKEY_LOCAL_MACHINE ? manager_names::kMachineView : 0;
  if (RegOpenKeyExA(hive, KeyPathOf(prefix).c_str(), 0, KEY_READ | view, key.Receive()) !=
      ERROR_SUCCESS) {
    return value;
  }
  DWORD type = REG_NONE;
  DWORD length = 0;
  if (RegQueryValueExA(key.Get(), kManagerPathValue, nullptr, &type, nullptr, &length) !=
      ERROR_SUCCESS) {
    return value;
  }
  value.present = true;
  value.type = type;
  value.length = length;
  if (IsText(type)) {
    std::vector<char> data(length + 1, '\0');
    DWORD got = length;
    if (RegQueryValueExA(key.Get(), kManagerPathValue, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &got) == ERROR_SUCCESS) {
      value.text.assign(data.data(), strnlen(data.data(), got));
      value.ansiKeepsText = AnsiReadKeepsText(key.Get(), value.text, &value.wide);
    }
  }
  value.fileExists = type == REG_SZ && Find(value.wide) == Found::kFile;
  value.folder = type == REG_SZ && Find(value.wide) == Found::kFolder;
  return value;
}

// "REG_SZ", "REG_DWORD", ...; "none" for a value that is not there; "type N" for others.
std::string TypeName(bool present, DWORD type) {
  if (!present) return "none";
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(type);
  }
}

// ---- What a start would make of them.

// Why a start would not succeed; kNone when nothing stands in its way.
enum class Problem {
  kNone,
  kNoPath,      // stored nowhere: the start asks for a program with an empty name
  kWrongType,   // the deciding value is no REG_SZ
  kTooLong,     // the deciding value needs the whole buffer or more
  kUnreadable,  // the registry refused the read
  kQuoted,      // quotes are part of the name
  kArguments,   // the text holds arguments after the program
  kRelative,    // resolved against the caller's working directory
  kBatch,       // a batch file, not the manager's program
  kMissing,     // no such file
  kBlank,       // nothing but spaces and tabs
  kFolder,      // names a folder
};

// A stable word for programs.
const char* ProblemWord(Problem problem) {
  switch (problem) {
    case Problem::kNone: return "none";
    case Problem::kNoPath: return "no_path";
    case Problem::kWrongType: return "wrong_type";
    case Problem::kTooLong: return "too_long";
    case Problem::kUnreadable: return "unreadable";
    case Problem::kQuoted: return "quoted";
    case Problem::kArguments: return "arguments";
    case Problem::kRelative: return "relative";
    case Problem::kBatch: return "batch";
    case Problem::kMissing: return "missing";
    case Problem::kBlank: return "blank";
    case Problem::kFolder: return "folder";
  }
  return "unknown";
}

struct StartDiagnosis {
  StoredValue user;
  StoredValue machine;
  bool machineRead = false;  // the start reads the machine-wide value (no per-user text)
  std::string startPath;     // the text that a start would hand to process creation, as ANSI
  std::wstring startWide;    // the same as the start reads it
  Problem problem = Problem::kNone;
  std::string diagnosis;  // one line for people
};

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  size_t n = strlen(suffix);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, suffix) == 0;
}

bool IsAbsolute(const std::string& text) {
  bool drive = text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  bool unc = text.size() >= 2 && (text[0] == '\\' || text[0] == '/') &&
             (text[1] == '\\' || text[1] == '/');
  return drive || unc;
}

// Where the text ends a program name that is followed by arguments: before a space, after a
// name ending in .exe or naming an existing file. npos when there is none. Blanks at the end are
// no arguments: nothing follows them.
size_t ProgramEnd(const std::string& text) {
  const size_t last = text.find_last_not_of(" \t");
  for (size_t space = text.find(' '); space != std::string::npos && space < last;
       space = text.find(' ', space + 1)) {
    std::string program = text.substr(0, space);
    if (EndsWithNoCase(program, ".exe") || FileExists(program)) return space;
  }
  return std::string::npos;
}

std::string FullPath(const std::string& text) {
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(text.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return text;
  return full;
}

// The read met a value there.
bool WasFound(const settings::FoundValue& found) {
  return found.status == ERROR_SUCCESS || found.status == ERROR_MORE_DATA;
}

// What is wrong with a read of the start's that fails; where names the value ("per-user",
// "machine-wide").
std::string ReadFailure(const process_control::PathRead& read, const char* where,
                        Problem* problem) {
  std::string start = std::string("the ") + where + " path ";
  // A value of another type that does not fit is refused for its size before its type is looked
  // at; its type is what needs mending all the same.
  if (read.code == settings::kStoreWrongType ||
      (read.code == settings::kStoreBufferSize && WasFound(read.found) &&
       read.found.type != REG_SZ)) {
    *problem = Problem::kWrongType;
    return start + "is stored as " + TypeName(true, read.found.type) + ", not REG_SZ";
  }
  switch (read.code) {
    case settings::kStoreBufferSize:
      *problem = Problem::kTooLong;
      return start + "takes " + std::to_string(read.found.size) +
             " characters; a start has room for " + std::to_string(kPathBufferSize) +
             ", terminator included";
    default:
      *problem = Problem::kUnreadable;
      return start + "cannot be read (registry error " +
             std::to_string(static_cast<DWORD>(read.found.status)) + ")";
  }
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

void DiagnoseText(StartDiagnosis* out) {
  const std::string& text = out->startPath;
  const std::string shown = Escaped(text, Escaping::kText);
  const std::string launchFails = ": a start ends in TDERR_LAUNCH_FAILED";
  if (text.empty()) {
    out->problem = Problem::kNoPath;
    out->diagnosis =
        "no path is stored per user or machine-wide: a start asks for a program "
        "with an empty name and ends in TDERR_LAUNCH_FAILED";
    return;
  }
  if (IsBlank(text)) {
    out->problem = Problem::kBlank;
    out->diagnosis = "the path is blank (" + shown +
                     "): a start asks for a program with a blank name and ends in "
                     "TDERR_LAUNCH_FAILED";
    return;
  }
  if (text.find('"') != std::string::npos) {
    out->problem = Problem::kQuoted;
    out->diagnosis = "the path is quoted: the quotes are taken as part of the program's name" +
                     launchFails;
    return;
  }
  // What the path names is asked with the text the start reads.
  const Found found = Find(out->startWide);
  if (found == Found::kNothing) {
    size_t end = ProgramEnd(text);
    if (end != std::string::npos) {
      out->problem = Problem::kArguments;
      out->diagnosis = "the path holds arguments after the program ('" +
                       Escaped(text.substr(end + 1), Escaping::kText) +
                       "'): the whole text is taken as the program's name" + launchFails +
                       "; the manager's switches come from the start's options";
      return;
    }
  }
  if (!IsAbsolute(text)) {
    std::string full = FullPath(text);
    Found fromHere = Find(full);
    out->problem = Problem::kRelative;
    out->diagnosis =
        "the path is relative: a start resolves it against the caller's working "
        "directory (from here: " +
        Escaped(full, Escaping::kText) + ", " +
        (fromHere == Found::kFile     ? "exists"
         : fromHere == Found::kFolder ? "a folder"
                                      : "missing") +
        ")";
    return;
  }
  if (found == Found::kFolder) {
    out->problem = Problem::kFolder;
    out->diagnosis = "the path " + shown + " is a folder, not a program" + launchFails;
    return;
  }
  if (EndsWithNoCase(text, ".bat") || EndsWithNoCase(text, ".cmd")) {
    out->problem = Problem::kBatch;
    out->diagnosis =
        "the path names a batch file, not a program: a start succeeds only if the "
        "system runs it and it starts the manager, whose window must appear within "
        "about 120 s";
    return;
  }
  if (found != Found::kFile) {
    out->problem = Problem::kMissing;
    out->diagnosis = "the program " + shown + " does not exist" + launchFails;
    return;
  }
  out->problem = Problem::kNone;
  out->diagnosis = "nothing stands in the way of a start";
}

StartDiagnosis DiagnoseStart() {
  StartDiagnosis out;
  wchar_t text[kPathBufferSize] = {};
  const process_control::ManagerPath path = process_control::ReadManagerPath(text);
  out.user = LookAt(HKEY_CURRENT_USER, manager_names::kUserPrefix);
  out.machine = LookAt(HKEY_LOCAL_MACHINE, manager_names::kMachinePrefix);
  out.machineRead = path.decided == process_control::PathSource::kMachine;

  // A per-user value that the read refused without leaving text in the buffer is passed over
  // (what the buffer holds after a refused read is the registry's affair, so this follows the
  // system it runs on).
  std::string passedOver;
  Problem userProblem = Problem::kNone;
  if (out.machineRead && WasFound(path.user.found) && path.user.code != settings::kStoreOk) {
    passedOver = ReadFailure(path.user, "per-user", &userProblem) +
                 ", so the start passes it over for the machine-wide path: ";
  }
  const process_control::PathRead& deciding = path.Deciding();
  if (deciding.code != settings::kStoreOk) {
    out.diagnosis = passedOver +
                    ReadFailure(deciding, out.machineRead ? "machine-wide" : "per-user",
                                &out.problem) +
                    ": a start ends in TDERR_PATH_READ";
    return out;
  }
  out.startWide = text;
  // tdctl writes ANSI text: the same value as its ANSI read gives it, which shows a character
  // that the code page cannot hold as another.
  out.startPath = (out.machineRead ? out.machine : out.user).text;
  DiagnoseText(&out);
  if (!passedOver.empty()) {
    // The per-user value is what needs mending when nothing is stored machine-wide.
    if (out.problem == Problem::kNoPath) out.problem = userProblem;
    out.diagnosis = passedOver + out.diagnosis;
  }
  return out;
}

// ---- The status report.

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

  // A manager that took no messages for the check would hold the next request as long.
  if (window && ManagerFoundHung()) {
    PrintValue("synchronisation", "unknown (" + HungText() + ")");
    return;
  }
  DWORD sync = 0;
  TDRESULT syncResult = window ? Bounded("TdGetSyncStatus", [&] { return TdGetSyncStatus(&sync); })
                               : TDERR_NOT_RUNNING;
  if (syncResult == TD_OK) {
    PrintSyncStatus(sync);
  } else {
    PrintValue("synchronisation", "unknown (the manager is not running)");
  }
}

void ReportTransports() {
  for (const manager_names::Transport& transport : manager_names::kTransports) {
    ReadTransport(transport);
  }
}

// "REG_SZ, 43 bytes: C:\...\x.exe (file exists)", or "none".
void ReportPath(const char* keyPrefix, const char* label, const StoredValue& path, bool hidden) {
  std::string text = TypeName(path.present, path.type);
  if (path.present) {
    text += ", " + std::to_string(path.length) + " bytes";
    if (IsText(path.type)) {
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
  PrintField((key + "_type").c_str(), Field::Text(TypeName(path.present, path.type)));
  PrintField((key + "_length").c_str(), Field::Number(path.length));
  PrintField((key).c_str(), Field::Text(path.text));
  PrintField((key + "_exists").c_str(), Field::Flag(path.fileExists));
}

// ---- The version report.

constexpr char kLibraryName[] = "TDAPI.dll";

// "7.0.0.0" from the library's version resource; false when it has none.
bool LibraryFileVersion(std::string* path, std::string* version) {
  HMODULE library = GetModuleHandleA(kLibraryName);
  if (library == nullptr) return false;
  char name[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(library, name, sizeof name);
  if (n == 0 || n >= sizeof name) return false;
  *path = name;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(name, &ignored);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(name, 0, size, block.data())) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixed == nullptr || fixedSize < sizeof *fixed) {
    return false;
  }
  char text[64];
  snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", (fixed->dwFileVersionMS >> 16) & 0xFFFFUL,
           fixed->dwFileVersionMS & 0xFFFFUL, (fixed->dwFileVersionLS >> 16) & 0xFFFFUL,
           fixed->dwFileVersionLS & 0xFFFFUL);
  *version = text;
  return true;
}

}  // namespace

// The stored paths, and what a start would make of them.
void ReportStart(const StartDiagnosis& start) {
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
}

int RunStatus(const Command& self, const Arguments& arguments) {
  if (!arguments.empty()) return UnexpectedArgument(self, arguments[0]);
  // The registry first: what it holds needs no manager, so a manager that does not answer
  // still leaves the stored path and its diagnosis in the report (with exit 12).
  const StartDiagnosis start = DiagnoseStart();
  SetTimeoutReport([&start] { ReportStart(start); });
  ReportManager();
  ReportTransports();
  SetTimeoutReport(nullptr);
  ReportStart(start);
  return Finish(start.problem == Problem::kNone ? 0 : kExitStartBlocked);
}

std::string StoredPathHelp() {
  return "The manager's program path is the value " + std::string(kManagerPathValue) +
         " (REG_SZ) of\n  HKEY_CURRENT_USER\\" + KeyPathOf(manager_names::kUserPrefix) +
         "\nor, when no per-user text is there (none stored, or an empty one), of\n  "
         "HKEY_LOCAL_MACHINE\\" +
         KeyPathOf(manager_names::kMachinePrefix) + "\n";
}

int RunVersionOption() {
  PrintItem("tdctl_version", "tdctl version", TDCTL_VERSION, Field::Text(TDCTL_VERSION));
  std::string path;
  std::string fileVersion;
  if (LibraryFileVersion(&path, &fileVersion)) {
    PrintValue("TDAPI.dll file version", fileVersion + " (" + path + ")");
    PrintField("dll_file_version", Field::Text(fileVersion));
    PrintField("dll_path", Field::Text(path));
  } else {
    PrintValue("TDAPI.dll file version", "unknown (no version resource found)");
    PrintField("dll_file_version", Field::Text(""));
  }
  return ReportApiVersion();
}

}  // namespace tdctl
