// The manager's program path as it is stored, per user and machine-wide, and what a start
// would make of it. Read here with the registry API itself, by the rules the library's start
// follows; nothing is written and the manager is not asked.
#pragma once

#include <windows.h>

#include <string>

namespace tdctl {

// One stored value, as found.
struct StoredPath {
  bool present = false;     // the value exists
  DWORD type = REG_NONE;    // its type, when present
  DWORD length = 0;         // its data in bytes, as stored
  std::string text;         // the text up to its first zero byte (string types only)
  bool fileExists = false;  // text names an existing file (relative: from the working directory)
  bool folder = false;      // text names an existing folder
  // False when the text holds characters that the ANSI code page cannot hold: the ANSI read
  // that gave text (and the start's) has put others in their place.
  bool ansiKeepsText = true;
  // What the start's read of this value gives: a store code of the library's (0: read) and
  // whether it leaves text in the start's buffer (if not, the next place is read).
  LONG readCode = 0;
  bool leavesText = false;
  DWORD queryError = ERROR_SUCCESS;  // the registry's error when the read failed otherwise
};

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
  kCodePage,    // holds characters that the ANSI read, and so the start, cannot keep
};

struct StartDiagnosis {
  StoredPath user;
  StoredPath machine;
  bool machineRead = false;  // the start reads the machine-wide value (nothing per user)
  std::string startPath;     // the text that a start would hand to process creation
  Problem problem = Problem::kNone;
  std::string diagnosis;  // one line for people
};

StartDiagnosis DiagnoseStart();

// A stable word for programs: none, no_path, wrong_type, too_long, unreadable, quoted,
// arguments, relative, batch, missing, blank, folder, code_page.
const char* ProblemWord(Problem problem);

// "REG_SZ", "REG_DWORD", ...; "none" for a value that is not there; "type N" for others.
std::string TypeName(const StoredPath& path);

// Where the manager's program path is stored, for the help of the commands that read it.
std::string StoredPathHelp();

}  // namespace tdctl
