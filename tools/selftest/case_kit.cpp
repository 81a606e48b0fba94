#include "case_kit.h"

#include <cstdio>
#include <cstring>

#include "common/win32_holders.h"
#include "manager_names.h"

namespace selftest {
namespace {

constexpr char kStandinVariablePrefix[] = "TDSTANDIN_";
constexpr char kMessagePrefix[] = "msg ";
constexpr char kCommandLinePrefix[] = "cmdline [";
// A manager that is ended goes within moments; the bound is for a machine under load.
constexpr DWORD kEndBoundMs = 30000;

HKEY HiveKey(Hive hive) { return hive == Hive::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Machine-wide settings are written in the view the library reads them in, so that a 64-bit
// self-test stores them where the 64-bit library looks.
REGSAM HiveView(Hive hive) { return hive == Hive::kUser ? 0 : manager_names::kMachineView; }

std::string ModuleDirectory() {
  char path[MAX_PATH * 2] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string text(path, length);
  size_t slash = text.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

std::string MakeRecordPath() {
  char directory[MAX_PATH + 1] = {};
  char file[MAX_PATH + 1] = {};
  if (GetTempPathA(sizeof directory, directory) == 0 ||
      GetTempFileNameA(directory, "tds", 0, file) == 0) {
    return std::string();
  }
  return file;
}

std::string HexWord(ULONG_PTR value) {
  char text[32];
  snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::vector<std::string> LinesStarting(const char* prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : RecordLines()) {
    if (line.compare(0, strlen(prefix), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

BOOL CALLBACK CollectManager(HWND window, LPARAM found) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, manager_names::kManagerWindowClass) == 0) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

}  // namespace

bool Check::Expect(bool condition, const std::string& what) {
  if (condition) return true;
  if (verdict_ == Verdict::kOk) {
    verdict_ = Verdict::kFail;
    detail_ = what;
  }
  return false;
}

bool Check::ExpectResult(const std::string& call, TDRESULT expected, TDRESULT got) {
  return Expect(expected == got, call + ": expected " + Hex(expected) + ", returned " + Hex(got));
}

bool Check::ExpectNumber(const std::string& what, DWORD expected, DWORD got) {
  return Expect(expected == got, what + ": expected " + Hex(expected) + ", got " + Hex(got));
}

void Check::Skip(const std::string& why) {
  if (verdict_ != Verdict::kOk) return;
  verdict_ = Verdict::kSkip;
  detail_ = why;
}

void Check::Note(const std::string& seen) {
  if (verdict_ == Verdict::kOk) detail_ = seen;
}

std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string SettingsKey(Hive hive, const std::string& section) {
  return (hive == Hive::kUser ? manager_names::kUserPrefix : manager_names::kMachinePrefix) +
         section;
}

std::string TransportSection(DWORD type) {
  const manager_names::Transport& row = manager_names::kTransports[type];
  if (row.section != nullptr) return row.section;
  return std::string(manager_names::kTransportsSection) + manager_names::kSectionSeparator +
         manager_names::kTransportPrefix + manager_names::kUsbTransport;
}

bool StoreValue(Hive hive, const std::string& section, const char* name, DWORD type,
                const void* data, DWORD size) {
  win32::UniqueKey key;
  if (RegCreateKeyExA(HiveKey(hive), SettingsKey(hive, section).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE | HiveView(hive), nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

bool StoreText(Hive hive, const std::string& section, const char* name, const std::string& text,
               DWORD type) {
  return StoreValue(hive, section, name, type, text.c_str(), static_cast<DWORD>(text.size()) + 1);
}

bool StoreManagerPath(Hive hive) {
  return StoreText(hive, manager_names::kCoreSection, manager_names::kManagerPathValue,
                   StandinPath());
}

DWORD Stored::Number() const {
  DWORD number = 0xFFFFFFFF;
  if (present && type == REG_DWORD && data.size() == sizeof number) {
    memcpy(&number, data.data(), sizeof number);
  }
  return number;
}

Stored ReadStored(Hive hive, const std::string& section, const char* name) {
  Stored stored;
  win32::UniqueKey key;
  if (RegOpenKeyExA(HiveKey(hive), SettingsKey(hive, section).c_str(), 0,
                    KEY_QUERY_VALUE | HiveView(hive), key.Receive()) != ERROR_SUCCESS) {
    return stored;
  }
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), name, nullptr, &stored.type, nullptr, &size) != ERROR_SUCCESS) {
    return stored;
  }
  stored.data.resize(size);
  if (RegQueryValueExA(key.Get(), name, nullptr, &stored.type, stored.data.data(), &size) !=
      ERROR_SUCCESS) {
    return stored;
  }
  stored.data.resize(size);
  stored.present = true;
  return stored;
}

std::string StandinPath() { return ModuleDirectory() + TDAPI_STANDIN_FILE; }

void TellStandin(const char* name, const std::string& value) {
  const std::string variable = std::string(kStandinVariablePrefix) + name;
  SetEnvironmentVariableA(variable.c_str(), value.empty() ? nullptr : value.c_str());
}

const std::string& RecordPath() {
  static const std::string path = [] {
    std::string made = MakeRecordPath();
    TellStandin(standin_setting::kRecord, made);
    return made;
  }();
  return path;
}

std::vector<std::string> RecordLines() {
  std::vector<std::string> lines;
  FILE* file = fopen(RecordPath().c_str(), "r");
  if (file == nullptr) return lines;
  char line[4096];
  while (fgets(line, sizeof line, file) != nullptr) {
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    lines.emplace_back(line, length);
  }
  fclose(file);
  return lines;
}

std::vector<std::string> RecordedMessages() { return LinesStarting(kMessagePrefix); }

std::vector<std::string> RecordedCommandLines() { return LinesStarting(kCommandLinePrefix); }

std::string MessageLine(UINT message, WPARAM wParam, LPARAM lParam) {
  return kMessagePrefix + HexWord(message) + " " + HexWord(wParam) + " " +
         HexWord(static_cast<ULONG_PTR>(lParam));
}

std::string RequestLine(WPARAM request, LPARAM lParam) {
  return MessageLine(manager_names::kManagerRequestMessage, request, lParam);
}

std::string CommandLineLine(const std::string& text) { return kCommandLinePrefix + text + "]"; }

HWND ManagerWindow() { return FindWindowA(manager_names::kManagerWindowClass, nullptr); }

DWORD ManagerProcess() {
  HWND window = ManagerWindow();
  DWORD process = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &process);
  return process;
}

bool StartManager(Check* check, DWORD flags) {
  if (!check->Expect(StoreManagerPath(Hive::kUser), "storing the manager's path failed")) {
    return false;
  }
  if (!check->ExpectResult("TdSetAppStatus(start)", TD_OK, TdSetAppStatus(TD_APP_START, flags))) {
    return false;
  }
  return check->Expect(ManagerWindow() != nullptr,
                       "after a start that returned TD_OK, no window of the manager's class");
}

void EndManagers() {
  std::vector<HWND> windows;
  EnumWindows(CollectManager, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    if (id == GetCurrentProcessId()) continue;  // a case's own window goes with its thread
    win32::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process) continue;
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kEndBoundMs);
  }
}

void ClearSettings() {
  const Hive hives[] = {Hive::kUser, Hive::kMachine};
  for (Hive hive : hives) {
    std::string key = SettingsKey(hive, "");
    key.erase(key.size() - 1);  // the prefix's closing backslash
    win32::UniqueKey parent;
    if (RegOpenKeyExA(HiveKey(hive), nullptr, 0, KEY_ALL_ACCESS | HiveView(hive),
                      parent.Receive()) == ERROR_SUCCESS) {
      RegDeleteTreeA(parent.Get(), key.c_str());
    }
  }
}

std::string Describe(const Stored& stored) {
  if (!stored.present) return "nothing stored";
  if (stored.type == REG_DWORD && stored.data.size() == sizeof(DWORD)) {
    return "REG_DWORD " + Hex(stored.Number());
  }
  if (stored.type == REG_SZ || stored.type == REG_EXPAND_SZ) {
    std::string text(stored.data.begin(), stored.data.end());
    text.resize(strlen(text.c_str()));
    return (stored.type == REG_SZ ? "REG_SZ \"" : "REG_EXPAND_SZ \"") + text + "\"";
  }
  return "a value of type " + std::to_string(stored.type) + " and " +
         std::to_string(stored.data.size()) + " bytes";
}

namespace {
HDESK g_caseDesktop = nullptr;
}  // namespace

void KeepCaseDesktop() { g_caseDesktop = GetThreadDesktop(GetCurrentThreadId()); }

void JoinCaseDesktop() {
  if (g_caseDesktop != nullptr) SetThreadDesktop(g_caseDesktop);
}

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace selftest
