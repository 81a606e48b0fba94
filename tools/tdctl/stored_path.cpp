#include "stored_path.h"

#include <cstring>
#include <vector>

#include "ansi_text.h"
#include "escaped_text.h"
#include "process_control/manager_path.h"
#include "settings/key_path.h"
#include "settings/settings_store.h"

namespace tdctl {
namespace {

using process_control::kCoreSection;
using process_control::kManagerPathValue;
using process_control::kPathBufferSize;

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

// False when the value, read as wide text, is not what the ANSI read gave: a character that
// the ANSI code page cannot hold comes out of that read as another ('?', or a look-alike), and
// the start then asks for a program that is not the stored one.
bool AnsiReadKeepsText(HKEY key, const std::string& ansiText) {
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
  return AnsiToWide(ansiText) ==
         std::wstring(data.data(), wcsnlen(data.data(), got / sizeof(wchar_t)));
}

// Reads the value as the start does: into a zeroed buffer of the start's size, judging the
// outcome by the same rules, so that what the buffer holds afterwards is what the start sees.
StoredPath ReadStoredPath(HKEY hive, const char* prefix) {
  StoredPath path;
  HKEY key = nullptr;
  // The machine-wide key in the manager's view, as the library reads it.
  REGSAM view = hive == HKEY_LOCAL_MACHINE ? settings::kMachineView : 0;
  LONG status = RegOpenKeyExA(hive, KeyPathOf(prefix).c_str(), 0, KEY_READ | view, &key);
  if (status != ERROR_SUCCESS) {
    // A missing key reads as the empty fallback; anything else is a failed read.
    if (status != ERROR_FILE_NOT_FOUND) {
      path.readCode = settings::kStoreFailed;
      path.queryError = static_cast<DWORD>(status);
    }
    return path;
  }

  // The value as stored, whole, for the report.
  DWORD type = REG_NONE;
  DWORD length = 0;
  status = RegQueryValueExA(key, kManagerPathValue, nullptr, &type, nullptr, &length);
  if (status == ERROR_SUCCESS) {
    path.present = true;
    path.type = type;
    path.length = length;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
      std::vector<char> data(length + 1, '\0');
      DWORD got = length;
      if (RegQueryValueExA(key, kManagerPathValue, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(data.data()), &got) == ERROR_SUCCESS) {
        path.text.assign(data.data(), strnlen(data.data(), got));
        path.ansiKeepsText = AnsiReadKeepsText(key, path.text);
      }
    }
  }

  // The start's read.
  std::vector<char> buffer(kPathBufferSize, '\0');
  DWORD received = kPathBufferSize;
  type = REG_NONE;
  status = RegQueryValueExA(key, kManagerPathValue, nullptr, &type,
                            reinterpret_cast<BYTE*>(buffer.data()), &received);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS && type != REG_SZ) {
    path.readCode = settings::kStoreWrongType;
  } else if (status == ERROR_MORE_DATA) {
    path.readCode = settings::kStoreBufferSize;
  } else if (status == ERROR_SUCCESS) {
    // A text that fills the buffer without its terminator does not fit either.
    bool terminated = received > 0 && buffer[received - 1] == '\0';
    if (!terminated && received >= static_cast<DWORD>(kPathBufferSize)) {
      path.readCode = settings::kStoreBufferSize;
      buffer[kPathBufferSize - 1] = '\0';
    }
  } else if (status != ERROR_FILE_NOT_FOUND) {
    path.readCode = settings::kStoreFailed;
    path.queryError = static_cast<DWORD>(status);
  }
  path.leavesText = buffer[0] != '\0';
  path.fileExists = path.type == REG_SZ && FileExists(path.text);
  path.folder = path.type == REG_SZ && Find(path.text) == Found::kFolder;
  return path;
}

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
// name ending in .exe or naming an existing file. npos when there is none.
size_t ProgramEnd(const std::string& text) {
  for (size_t space = text.find(' '); space != std::string::npos;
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

// What is wrong with a value whose read fails; where names it ("per-user", "machine-wide").
std::string ReadFailure(const StoredPath& path, const char* where, Problem* problem) {
  std::string start = std::string("the ") + where + " path ";
  // A value of another type that does not fit is refused for its size before its type is looked
  // at; its type is what needs mending all the same.
  if (path.readCode == settings::kStoreWrongType ||
      (path.readCode == settings::kStoreBufferSize && path.present && path.type != REG_SZ)) {
    *problem = Problem::kWrongType;
    return start + "is stored as " + TypeName(path) + ", not REG_SZ";
  }
  switch (path.readCode) {
    case settings::kStoreBufferSize:
      *problem = Problem::kTooLong;
      return start + "takes " + std::to_string(path.length) + " bytes; a start has room for " +
             std::to_string(kPathBufferSize) + ", terminator included";
    default:
      *problem = Problem::kUnreadable;
      return start + "cannot be read (registry error " + std::to_string(path.queryError) + ")";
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
  const StoredPath& deciding = out->machineRead ? out->machine : out->user;
  if (!deciding.ansiKeepsText) {
    out->problem = Problem::kCodePage;
    out->diagnosis = std::string("the ") + (out->machineRead ? "machine-wide" : "per-user") +
                     " path holds characters that the ANSI code page (" + std::to_string(GetACP()) +
                     ") cannot hold: a start reads it as " + shown +
                     " and cannot start the stored program";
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
  if (Find(text) == Found::kNothing) {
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
    Found found = Find(full);
    out->problem = Problem::kRelative;
    out->diagnosis =
        "the path is relative: a start resolves it against the caller's working "
        "directory (from here: " +
        Escaped(full, Escaping::kText) + ", " +
        (found == Found::kFile     ? "exists"
         : found == Found::kFolder ? "a folder"
                                   : "missing") +
        ")";
    return;
  }
  if (Find(text) == Found::kFolder) {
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
  if (!FileExists(text)) {
    out->problem = Problem::kMissing;
    out->diagnosis = "the program " + shown + " does not exist" + launchFails;
    return;
  }
  out->problem = Problem::kNone;
  out->diagnosis = "nothing stands in the way of a start";
}

}  // namespace

std::string TypeName(const StoredPath& path) {
  if (!path.present) return "none";
  switch (path.type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(path.type);
  }
}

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
    case Problem::kCodePage: return "code_page";
  }
  return "unknown";
}

StartDiagnosis DiagnoseStart() {
  StartDiagnosis out;
  out.user = ReadStoredPath(HKEY_CURRENT_USER, settings::kUserPrefix);
  out.machine = ReadStoredPath(HKEY_LOCAL_MACHINE, settings::kMachinePrefix);
  // As the start: the per-user read decides unless it left no text; then the machine-wide one.
  if (out.user.leavesText) {
    if (out.user.readCode != settings::kStoreOk) {
      out.diagnosis = ReadFailure(out.user, "per-user", &out.problem) +
                      ": a start ends in TDERR_PATH_READ";
      return out;
    }
    out.startPath = out.user.text;
    DiagnoseText(&out);
    return out;
  }

  out.machineRead = true;
  // A per-user value that the read refused without leaving text in the buffer is passed over
  // (what the buffer holds after a refused read is the registry's affair, so this follows the
  // system it runs on).
  std::string passedOver;
  Problem userProblem = Problem::kNone;
  if (out.user.present && out.user.readCode != settings::kStoreOk) {
    passedOver = ReadFailure(out.user, "per-user", &userProblem) +
                 ", so the start passes it over for the machine-wide path: ";
  }
  if (out.machine.readCode != settings::kStoreOk) {
    out.diagnosis = passedOver + ReadFailure(out.machine, "machine-wide", &out.problem) +
                    ": a start ends in TDERR_PATH_READ";
    return out;
  }
  out.startPath = out.machine.text;
  DiagnoseText(&out);
  if (!passedOver.empty()) {
    // The per-user value is what needs mending when nothing is stored machine-wide.
    if (out.problem == Problem::kNoPath) out.problem = userProblem;
    out.diagnosis = passedOver + out.diagnosis;
  }
  return out;
}

std::string StoredPathHelp() {
  return "The manager's program path is the value " + std::string(kManagerPathValue) +
         " (REG_SZ) of\n  HKEY_CURRENT_USER\\" + KeyPathOf(settings::kUserPrefix) +
         "\nor, when no per-user text is there (none stored, or an empty one), of\n  "
         "HKEY_LOCAL_MACHINE\\" +
         KeyPathOf(settings::kMachinePrefix) + "\n";
}

}  // namespace tdctl
