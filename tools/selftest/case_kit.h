// What the cases of the self-test are made of: the verdict a case reaches, the table row that
// names it, and the tools a case uses in its own process (the private settings, the stand-in
// manager, what it recorded, the manager's windows on the case's desktop).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tdapi.h"

namespace selftest {

enum class Verdict { kOk, kFail, kSkip };

// What a case found. The first failure decides: what comes after it follows from it.
class Check {
 public:
  // False (and the failure recorded) when condition is false; what says what was expected and
  // what happened.
  bool Expect(bool condition, const std::string& what);
  // A call's result code.
  bool ExpectResult(const std::string& call, TDRESULT expected, TDRESULT got);
  // A number a call stored, or one read from the settings.
  bool ExpectNumber(const std::string& what, DWORD expected, DWORD got);
  // The case cannot run on this machine; why says what it lacks.
  void Skip(const std::string& why);
  // What the platform did where the documentation allows more than one behaviour; shown beside
  // an ok.
  void Note(const std::string& seen);

  bool Failed() const { return verdict_ == Verdict::kFail; }
  bool Stopped() const { return verdict_ != Verdict::kOk; }
  Verdict Result() const { return verdict_; }
  const std::string& Detail() const { return detail_; }

 private:
  Verdict verdict_ = Verdict::kOk;
  std::string detail_;
};

// One row of the table of cases.
struct Case {
  const char* name;
  const char* group;  // as the reference groups the functions
  const char* shows;  // one line for --list
  void (*run)(Check* check);
  bool slow;  // waits out a time limit of the library: started among the first
};

const std::vector<Case>& AllCases();
const Case* FindCase(const std::string& name);

// "0x%08lX".
std::string Hex(DWORD value);

// ---- The settings, as the library sees them: under the case's private roots.

enum class Hive { kUser, kMachine };

// The key of a section of the manager's settings ("Core", "Tandrel Manager", ...), under the
// per-user or the machine-wide prefix.
std::string SettingsKey(Hive hive, const std::string& section);
// The section of a transport (TD_COMM_*), the USB one assembled from its pieces.
std::string TransportSection(DWORD type);

// Stores a value of any type (data of size bytes); false when the registry refused.
bool StoreValue(Hive hive, const std::string& section, const char* name, DWORD type,
                const void* data, DWORD size);
bool StoreText(Hive hive, const std::string& section, const char* name, const std::string& text,
               DWORD type = REG_SZ);
// Stores the stand-in's path as the manager's program path.
bool StoreManagerPath(Hive hive);

// A value as stored: present, its type, and its data.
struct Stored {
  bool present = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  DWORD Number() const;  // a REG_DWORD's number; 0xFFFFFFFF for anything else
};
Stored ReadStored(Hive hive, const std::string& section, const char* name);

// ---- The stand-in manager, which the library starts from the stored path.

// Its path, beside this program.
std::string StandinPath();

// The stand-in's settings that the cases give it, as TDSTANDIN_<NAME> (see its --help).
namespace standin_setting {
constexpr char kCheckReply[] = "CHECK_REPLY";
constexpr char kSyncReply[] = "SYNC_REPLY";
constexpr char kRefreshReply[] = "REFRESH_REPLY";
constexpr char kQuit[] = "QUIT";
constexpr char kMenu[] = "MENU";
constexpr char kHang[] = "HANG";
constexpr char kBusyReply[] = "BUSY_REPLY";
constexpr char kQuiet[] = "QUIET";
constexpr char kRecord[] = "RECORD";
constexpr char kRegistryRoot[] = "REGISTRY_ROOT";
}  // namespace standin_setting

// Tells the stand-in that the library will start (it inherits this process's environment) how
// to behave: TDSTANDIN_<NAME> = value, as its --help describes; an empty value removes it.
void TellStandin(const char* name, const std::string& value);

// The stand-in's record file for this case, and its lines so far.
const std::string& RecordPath();
std::vector<std::string> RecordLines();
// Only the "msg ..." lines, and only the "cmdline [...]" lines.
std::vector<std::string> RecordedMessages();
std::vector<std::string> RecordedCommandLines();

// The record line of a message the stand-in received: "msg 0x<message> 0x<wParam> 0x<lParam>".
std::string MessageLine(UINT message, WPARAM wParam, LPARAM lParam = 0);
std::string RequestLine(WPARAM request, LPARAM lParam = 0);
// "cmdline [<text>]".
std::string CommandLineLine(const std::string& text);

// The window of the manager's class on this desktop; null when none.
HWND ManagerWindow();
// The process that owns the manager's window; 0 when none.
DWORD ManagerProcess();

// Stores the stand-in's path per user and starts it through the library (TdSetAppStatus with
// flags); false, with the failure recorded, when the start or its window failed.
bool StartManager(Check* check, DWORD flags = 0);

// Ends every process that owns a window of the manager's class on this desktop, bounded.
void EndManagers();

// Removes every setting of the manager under both private roots.
void ClearSettings();

// A stored value for a message: "nothing stored", "REG_DWORD 0x00000001", "REG_SZ \"0\"", ...
std::string Describe(const Stored& stored);

// The desktop of the case: taken by the case's process when it starts, and joined by each
// thread it starts before that thread looks for or makes a window (a new thread is not on the
// process's own desktop everywhere: under Wine it is on the default one).
void KeepCaseDesktop();
void JoinCaseDesktop();

// Whether this process runs under Wine, which has no integrity levels and hands a new process
// its own idea of an empty command line.
bool RunsUnderWine();

}  // namespace selftest
