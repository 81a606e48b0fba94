// tdctl.exe as scripts and installers use it: a time bound on a manager that does not answer,
// waiting for a state, a started manager that does not hold tdctl's output, output for
// programs (kv and json, parsed back here), words in any case, and the status report with its
// diagnosis of the stored program path.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "module_path.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdctl_run.h"

namespace {

using tdctl_test::Lines;
using tdctl_test::Outcome;
using tdctl_test::RunTdctl;
using tdctl_test::Tdctl;
using tdctl_test::TdctlRun;
using test_support::MenuLine;
using test_support::RequestLine;
using test_support::Standin;

constexpr DWORD kExitTimeout = 12;
constexpr DWORD kExitStartBlocked = 13;
constexpr DWORD kExitUsage = 64;

// The manager's window class, as the tests know it.
using known::kManagerClass;

const char kOk[] = "TD_OK (0x00000000): success";

// A bound of 2 s must take at least about that long and, on a slow and busy machine, still end
// far below this.
constexpr DWORD kTimeoutAtLeastMs = 1500;
constexpr DWORD kTimeoutWellWithinMs = 30000;
constexpr DWORD kGoneWithinMs = 60000;

std::string DidNotFinish(const char* call) {
  return std::string("tdctl: ") + call +
         " did not finish within 2 s: the manager does not answer (its window exists, but takes "
         "no messages); the request may still be carried out after tdctl has ended";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// True once no tdctl process is left, within a generous bound (an ended process may take a
// moment to leave the process list).
bool NoTdctlLeft() {
  DWORD start = GetTickCount();
  for (;;) {
    if (tdctl_test::TdctlProcessCount() == 0) return true;
    if (GetTickCount() - start >= kGoneWithinMs) return false;
    Sleep(50);
  }
}

bool ManagerWindowExists() { return FindWindowA(kManagerClass, nullptr) != nullptr; }

// --- parsers for the output for programs -------------------------------------------------

// Runs tdctl with these arguments while a stand-in with these options runs, or with none.
// A stand-in that does not start is a failure of its own; tdctl's outcome then stays unset.
Outcome RunBesideStandin(bool withStandin, const std::vector<std::string>& options,
                         const std::string& arguments) {
  if (!withStandin) return RunTdctl(arguments);
  Standin standin(options);
  if (!standin.Running()) {
    ADD_FAILURE() << "the stand-in did not start";
    return Outcome();
  }
  return RunTdctl(arguments);
}

using Keys = std::map<std::string, std::string>;

// key=value lines, each one item; a line without '=' or a key given twice is a failure.
Keys ParseKv(const Lines& lines) {
  Keys keys;
  for (const std::string& line : lines) {
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      ADD_FAILURE() << "not a key=value line: " << line;
      continue;
    }
    std::string key = line.substr(0, equals);
    EXPECT_EQ(keys.count(key), 0u) << "key given twice: " << key;
    keys[key] = line.substr(equals + 1);
  }
  return keys;
}

// One flat JSON object: string values are stored as their UTF-16 text (\u escapes decoded),
// numbers as their digits, true and false as themselves, each tagged with its kind.
struct JsonValue {
  enum Kind { kString, kNumber, kBool } kind = kString;
  std::wstring text;    // kString
  std::string literal;  // kNumber, kBool
};
using JsonObject = std::map<std::string, JsonValue>;

class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : text_(text) {}

  bool Parse(JsonObject* object) {
    if (!Take('{')) return false;
    if (Take('}')) return AtEnd();
    for (;;) {
      std::wstring key;
      if (!String(&key)) return false;
      if (!Take(':')) return false;
      JsonValue value;
      if (!Value(&value)) return false;
      std::string narrow(key.begin(), key.end());
      if (object->count(narrow) != 0) return false;
      (*object)[narrow] = value;
      if (Take(',')) continue;
      if (Take('}')) return AtEnd();
      return false;
    }
  }

 private:
  bool AtEnd() const { return at_ == text_.size(); }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool String(std::wstring* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20 || c >= 0x7F) return false;  // tdctl escapes everything else
      if (c != '\\') {
        out->push_back(static_cast<wchar_t>(c));
        continue;
      }
      if (at_ >= text_.size()) return false;
      char escape = text_[at_++];
      if (escape == '"' || escape == '\\' || escape == '/') {
        out->push_back(static_cast<wchar_t>(escape));
      } else if (escape == 'u') {
        if (at_ + 4 > text_.size()) return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          char h = text_[at_++];
          code <<= 4;
          if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
          else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
          else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
          else return false;
        }
        out->push_back(static_cast<wchar_t>(code));
      } else {
        return false;
      }
    }
    return false;
  }
  bool Value(JsonValue* value) {
    if (at_ < text_.size() && text_[at_] == '"') {
      value->kind = JsonValue::kString;
      return String(&value->text);
    }
    for (const char* word : {"true", "false"}) {
      if (text_.compare(at_, strlen(word), word) == 0) {
        value->kind = JsonValue::kBool;
        value->literal = word;
        at_ += strlen(word);
        return true;
      }
    }
    size_t begin = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == begin) return false;
    value->kind = JsonValue::kNumber;
    value->literal = text_.substr(begin, at_ - begin);
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
};

// The one line of json output, parsed; a failure when it is not exactly one object.
JsonObject ParseJson(const Lines& lines) {
  JsonObject object;
  if (lines.size() != 1) {
    ADD_FAILURE() << "json output is " << lines.size() << " lines";
    return object;
  }
  EXPECT_TRUE(JsonParser(lines[0]).Parse(&object)) << "not one flat JSON object: " << lines[0];
  return object;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The string member's text, or a marker that cannot be mistaken for a value.
std::wstring JsonText(const JsonObject& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return L"(missing)";
  if (it->second.kind != JsonValue::kString) return L"(not a string)";
  return it->second.text;
}

std::string JsonLiteral(const JsonObject& object, const char* key, JsonValue::Kind kind) {
  auto it = object.find(key);
  if (it == object.end()) return "(missing)";
  if (it->second.kind != kind) return "(other kind)";
  return it->second.literal;
}

std::string Number(const JsonObject& object, const char* key) {
  return JsonLiteral(object, key, JsonValue::kNumber);
}
std::string Bool(const JsonObject& object, const char* key) {
  return JsonLiteral(object, key, JsonValue::kBool);
}

void SetUserPath(const std::string& path) {
  test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_SZ, path.c_str(),
                             static_cast<DWORD>(path.size() + 1));
}

void SetMachinePath(const std::string& path) {
  test_support::SetMachineValue(known::kCoreSection, known::kPathValue, REG_SZ, path.c_str(),
                                static_cast<DWORD>(path.size() + 1));
}

// --- a manager that takes no messages ----------------------------------------------------

struct HangRow {
  const char* arguments;
  const char* call;  // the export that does not come back
};

// Every command that sends to the manager, bounded by --timeout=2 against a stand-in whose
// window takes no messages. Not in this table, because they send nothing and so cannot hang
// (the next test shows them finishing against the same manager): version and --version (no
// manager involved), comm and comm <transport> (they read the settings), start (a window
// exists, so nothing is launched and nothing sent), wait running and wait stopped (they only
// look for the window). The rows run side by side against one such stand-in, whose window
// takes none of their requests.
TEST_F(Tdctl, EveryCommandThatSendsEndsAtTheTimeoutAgainstAHungManager) {
  const HangRow kRows[] = {
      {"check --timeout=2", "TdCheckApiStatus"},
      {"--timeout=2 sync-status", "TdGetSyncStatus"},
      {"show custom --timeout=2", "TdDisplayCustomDlg"},
      {"show setup --timeout=2", "TdDisplaySetupDlg"},
      {"log 1 --timeout=2", "TdDisplayLog"},
      {"file-link 1 --timeout 2", "TdDisplayFileLink"},
      {"reset-comm --timeout=2", "TdResetComm"},
      {"refresh-conduits --timeout=2", "TdRefreshConduitInfo"},
      {"stop --timeout=2", "TdSetAppStatus"},
      {"restart --timeout=2 --v", "TdSetAppStatus"},
      {"comm local off --timeout=2", "TdSetCommStatus"},
      {"comm modem on --timeout=2", "TdSetCommStatus"},
      {"comm usb on --timeout=2", "TdSetCommStatus"},
      {"wait serving --timeout=2", "TdCheckApiStatus"},
      {"wait idle --timeout=2", "TdGetSyncStatus"},
      {"status --timeout=2", "TdCheckApiStatus"},
  };
  Standin standin({"--hang"});
  ASSERT_TRUE(standin.Running());
  std::vector<std::unique_ptr<TdctlRun>> runs;
  for (const HangRow& row : kRows) runs.push_back(std::make_unique<TdctlRun>(row.arguments));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(kRows[i].arguments);
    Outcome outcome = runs[i]->Finish();
    EXPECT_EQ(outcome.exitCode, kExitTimeout);
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), DidNotFinish(kRows[i].call));
    EXPECT_EQ(outcome.err, Lines{});
    EXPECT_GE(outcome.elapsedMs, kTimeoutAtLeastMs);
    EXPECT_LT(outcome.elapsedMs, kTimeoutWellWithinMs);
  }
  // tdctl has ended although its workers are stuck; the manager is the test's to end.
  EXPECT_TRUE(NoTdctlLeft());
  EXPECT_TRUE(standin.Running());
  standin.End();
  EXPECT_FALSE(standin.Running());
}

struct FinishingRow {
  const char* arguments;
  DWORD exitCode;
  const char* lastLine;
};

TEST_F(Tdctl, CommandsThatDoNotSendFinishAgainstAHungManager) {
  const FinishingRow kRows[] = {
      {"version --timeout=2", 0, kOk},
      {"--version --timeout=2", 0, kOk},
      {"comm --timeout=2", 0, kOk},
      {"comm usb --timeout=2", 0, kOk},
      {"start --timeout=2", 0, kOk},
      {"wait running --timeout=2", 0, "manager: running"},
      // Only the bound ends it: the window stays.
      {"wait stopped --timeout=2", kExitTimeout, "tdctl: wait stopped: not reached within 2 s"},
  };
  Standin standin({"--hang"});
  ASSERT_TRUE(standin.Running());
  for (const FinishingRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), row.lastLine);
    EXPECT_LT(outcome.elapsedMs, kTimeoutWellWithinMs);
  }
  EXPECT_TRUE(NoTdctlLeft());
}

// The request may be carried out in part before the manager stops answering: the usb switch
// writes the setting first and then asks the manager to take it up.
TEST_F(Tdctl, AUsbSwitchThatTimesOutHasAlreadyWrittenTheSetting) {
  Standin standin({"--hang"});
  ASSERT_TRUE(standin.Running());
  Outcome outcome = RunTdctl("comm usb on --timeout=2");
  EXPECT_EQ(outcome.exitCode, kExitTimeout);
  DWORD type = REG_NONE;
  std::string data;
  ASSERT_TRUE(test_support::GetUserValue(known::kUsbSection, known::kUsbValue, &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));
}

// With a manager that answers, the bound changes nothing: the same lines, the same exit code,
// the same requests.
TEST_F(Tdctl, ABoundThatIsNotReachedChangesNothing) {
  for (const char* arguments : {"check", "sync-status", "log 5", "comm", "comm usb on", "stop"}) {
    SCOPED_TRACE(arguments);
    Outcome plain, bounded;
    Lines plainMessages, boundedMessages;
    {
      test_support::DeleteManagerSettings();
      Standin standin({"--sync-reply=3"});
      ASSERT_TRUE(standin.Running());
      plain = RunTdctl(arguments);
      plainMessages = standin.Messages();
    }
    {
      test_support::DeleteManagerSettings();
      Standin standin({"--sync-reply=3"});
      ASSERT_TRUE(standin.Running());
      bounded = RunTdctl(std::string(arguments) + " --timeout=60");
      boundedMessages = standin.Messages();
    }
    EXPECT_EQ(bounded.exitCode, plain.exitCode);
    EXPECT_EQ(bounded.out, plain.out);
    EXPECT_EQ(bounded.err, plain.err);
    EXPECT_EQ(boundedMessages, plainMessages);
    EXPECT_FALSE(plainMessages.empty() && std::string(arguments) != "comm");
  }
}

// --- wait --------------------------------------------------------------------------------

struct WaitRow {
  std::vector<std::string> options;  // of the stand-in; no stand-in when withStandin is false
  bool withStandin;
  bool endStandinDuringWait;
  const char* arguments;
  Lines out;
};

TEST_F(Tdctl, WaitReachesEachState) {
  const WaitRow kRows[] = {
      // The window comes a moment after the stand-in starts.
      {{"--window-delay=1000"}, true, false, "wait running --timeout=60", {"manager: running"}},
      {{"--window-delay=1000"}, true, false, "wait serving --timeout=60", {"manager: serving"}},
      {{}, false, false, "wait stopped --timeout=60", {"manager: stopped"}},
      {{}, true, true, "wait stopped --timeout=60", {"manager: stopped"}},
      {{"--sync-reply=0"}, true, false, "wait idle --timeout=60", {"manager: idle"}},
      // Without a bound it waits as long as it takes.
      {{"--window-delay=1000"}, true, false, "wait running", {"manager: running"}},
  };
  for (const WaitRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome;
    if (row.withStandin) {
      Standin standin(row.options, false);
      TdctlRun run(row.arguments);
      if (row.endStandinDuringWait) {
        ASSERT_TRUE(standin.WaitForWindow(60000));
        standin.End();
      }
      outcome = run.Finish();
      if (!row.endStandinDuringWait) {
        EXPECT_TRUE(standin.Running());
      }
    } else {
      outcome = RunTdctl(row.arguments);
    }
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, Lines{});
  }
}

TEST_F(Tdctl, WaitThatIsNotReachedEndsAtTheTimeout) {
  const WaitRow kRows[] = {
      {{},
       false,
       false,
       "wait running --timeout=2",
       {"tdctl: wait running: not reached within 2 s"}},
      {{},
       true,
       false,
       "wait stopped --timeout=2",
       {"tdctl: wait stopped: not reached within 2 s"}},
      {{"--check-reply=0"},
       true,
       false,
       "wait serving --timeout=2",
       {"tdctl: wait serving: not reached within 2 s"}},
      {{"--sync-reply=7"},
       true,
       false,
       "wait idle --timeout=2",
       {"tdctl: wait idle: not reached within 2 s"}},
      // A manager that is not running cannot say that it is idle.
      {{}, false, false, "wait idle --timeout=2", {"tdctl: wait idle: not reached within 2 s"}},
  };
  for (const WaitRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunBesideStandin(row.withStandin, row.options, row.arguments);
    EXPECT_EQ(outcome.exitCode, kExitTimeout);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_GE(outcome.elapsedMs, kTimeoutAtLeastMs);
    EXPECT_LT(outcome.elapsedMs, kTimeoutWellWithinMs);
  }
}

// --- a started manager and tdctl's output ------------------------------------------------

struct PipeRead {
  HANDLE pipe;
  std::string text;
};

DWORD WINAPI ReadToEnd(void* argument) {
  PipeRead* read = static_cast<PipeRead*>(argument);
  char chunk[512];
  DWORD got = 0;
  while (ReadFile(read->pipe, chunk, sizeof chunk, &got, nullptr) && got != 0) {
    read->text.append(chunk, got);
  }
  return 0;
}

// As out=$(tdctl start) does: tdctl's stdout and stderr are the write end of a pipe, and the
// reader waits for the end of the pipe. The test program runs under the prefix's wineserver,
// which is up already, so only tdctl and what it started can hold the pipe.
TEST_F(Tdctl, AStartedManagerDoesNotHoldTdctlsOutput) {
  std::string record = test_support::TempFilePath("piped");
  SetUserPath(test_support::StandinPath());
  environment_.Set("TDSTANDIN_RECORD", record);
  for (const char* arguments : {"start", "restart --v"}) {
    SCOPED_TRACE(arguments);
    DeleteFileA(record.c_str());
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);

    std::string commandLine = tdctl_test::TdctlCommandLine(arguments);
    test_support::ChildStart how;
    how.inheritHandles = true;
    how.in = in;
    how.out = writeEnd;
    how.err = writeEnd;
    win32::UniqueProcessInformation tdctl;
    ASSERT_TRUE(
        test_support::StartChild(test_support::BinPath("tdctl.exe"), commandLine, how, &tdctl))
        << "error " << GetLastError();
    CloseHandle(writeEnd);
    CloseHandle(in);

    PipeRead read = {readEnd, std::string()};
    HANDLE reader = CreateThread(nullptr, 0, ReadToEnd, &read, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    // Far beyond what a start takes; a pipe held by the manager would never end.
    bool ended = WaitForSingleObject(reader, 60000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the pipe did not end while the started manager ran";
    // Read at the end of the pipe, not after the manager was ended below.
    bool managerRanAtTheEnd = ManagerWindowExists();
    if (ended) {
      EXPECT_TRUE(managerRanAtTheEnd);
    }

    EXPECT_EQ(WaitForSingleObject(tdctl.Process(), 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0xBDBDBDBD;
    GetExitCodeProcess(tdctl.Process(), &exitCode);
    tdctl.Reset();

    // Ending the manager also ends a pipe that it held, so the reader always finishes.
    test_support::EndStrayManagers();
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
    CloseHandle(readEnd);

    EXPECT_EQ(exitCode, 0u);
    // Only tdctl's own line: the manager's output went elsewhere.
    EXPECT_EQ(test_support::SplitLines(read.text), Lines{kOk});
    bool started = false;
    for (const std::string& line : test_support::ReadLines(record)) started |= line == "ready";
    EXPECT_TRUE(started);
  }
  DeleteFileA(record.c_str());
}

// --- output for programs -----------------------------------------------------------------

TEST_F(Tdctl, KvOutputIsOneKeyPerLine) {
  Outcome comm = RunTdctl("comm --format=kv");
  EXPECT_EQ(comm.exitCode, 0u);
  EXPECT_EQ(comm.err, Lines{});
  Keys keys = ParseKv(comm.out);
  EXPECT_EQ(keys, (Keys{{"local", "1"},
                        {"modem", "0"},
                        {"network", "0"},
                        {"infrared", "0"},
                        {"usb", "0"},
                        {"result", "TD_OK"},
                        {"code", "0x00000000"},
                        {"exit", "0"}}));

  Outcome check = RunTdctl("--format kv check");
  EXPECT_EQ(check.exitCode, 1u);
  EXPECT_EQ(ParseKv(check.out),
            (Keys{{"result", "TDERR_NOT_RUNNING"}, {"code", "0x10000001"}, {"exit", "1"}}));

  Outcome wait = RunTdctl("wait stopped --format=kv");
  EXPECT_EQ(ParseKv(wait.out), (Keys{{"state", "stopped"}, {"reached", "1"}, {"exit", "0"}}));

  Standin standin({"--sync-reply=9"});
  ASSERT_TRUE(standin.Running());
  Outcome sync = RunTdctl("sync-status --format=kv");
  EXPECT_EQ(ParseKv(sync.out),
            (Keys{{"sync", "1"}, {"result", "TD_OK"}, {"code", "0x00000000"}, {"exit", "0"}}));
}

TEST_F(Tdctl, JsonOutputIsOneObject) {
  {
    Standin standin({"--refresh-reply=5"});
    ASSERT_TRUE(standin.Running());
    Outcome refresh = RunTdctl("refresh-conduits --format=json");
    EXPECT_EQ(refresh.exitCode, 11u);
    JsonObject object = ParseJson(refresh.out);
    EXPECT_EQ(object.size(), 4u);
    EXPECT_EQ(JsonText(object, "reply"), L"0x00000005");
    EXPECT_EQ(JsonText(object, "result"), L"OTHER");
    EXPECT_EQ(JsonText(object, "code"), L"0x00000005");
    EXPECT_EQ(Number(object, "exit"), "11");

    Outcome check = RunTdctl("check --format=json");
    JsonObject checked = ParseJson(check.out);
    EXPECT_EQ(Bool(checked, "serving"), "true");
    EXPECT_EQ(JsonText(checked, "result"), L"TD_OK");
    EXPECT_EQ(Number(checked, "exit"), "0");
  }

  Outcome version = RunTdctl("--version --format=json");
  EXPECT_EQ(version.exitCode, 0u);
  JsonObject versions = ParseJson(version.out);
  EXPECT_EQ(JsonText(versions, "tdctl_version"), L"7.0.0");
  EXPECT_EQ(JsonText(versions, "dll_file_version"), L"7.0.0.0");
  EXPECT_EQ(JsonText(versions, "api_version"), L"1.2");
  EXPECT_EQ(JsonText(versions, "api_version_code"), L"0x00010002");
  EXPECT_EQ(JsonText(versions, "result"), L"TD_OK");
  std::wstring dllPath = JsonText(versions, "dll_path");
  EXPECT_GE(dllPath.size(), 9u);
  EXPECT_EQ(dllPath.substr(dllPath.size() - 9), L"TDAPI.dll") << dllPath.size();

  Standin hung({"--hang"});
  ASSERT_TRUE(hung.Running());
  Outcome timeout = RunTdctl("check --format=json --timeout=2");
  EXPECT_EQ(timeout.exitCode, kExitTimeout);
  JsonObject timedOut = ParseJson(timeout.out);
  EXPECT_EQ(JsonText(timedOut, "result"), L"TIMEOUT");
  EXPECT_EQ(JsonText(timedOut, "call"), L"TdCheckApiStatus");
  EXPECT_EQ(Number(timedOut, "timeout"), "2");
  EXPECT_EQ(Number(timedOut, "exit"), "12");
}

TEST_F(Tdctl, StatusForProgramsCarriesEveryItem) {
  std::string path = test_support::StandinPath();
  SetUserPath(path);
  DWORD one = 1;
  test_support::SetUserValue(known::kManagerSection, known::kModemValue, REG_DWORD, &one,
                             sizeof one);
  Standin standin({"--sync-reply=7"});
  ASSERT_TRUE(standin.Running());

  Outcome json = RunTdctl("status --format=json");
  EXPECT_EQ(json.exitCode, 0u);
  JsonObject object = ParseJson(json.out);
  EXPECT_EQ(Bool(object, "window"), "true");
  EXPECT_EQ(Bool(object, "serving"), "true");
  EXPECT_EQ(Number(object, "sync"), "1");
  EXPECT_EQ(Number(object, "local"), "1");
  EXPECT_EQ(Number(object, "modem"), "1");
  EXPECT_EQ(Number(object, "network"), "0");
  EXPECT_EQ(Number(object, "infrared"), "0");
  EXPECT_EQ(Number(object, "usb"), "0");
  EXPECT_EQ(JsonText(object, "user_path_type"), L"REG_SZ");
  EXPECT_EQ(Number(object, "user_path_length"), std::to_string(path.size() + 1));
  EXPECT_EQ(JsonText(object, "user_path"), Wide(path));
  EXPECT_EQ(Bool(object, "user_path_exists"), "true");
  EXPECT_EQ(JsonText(object, "machine_path_type"), L"none");
  EXPECT_EQ(Number(object, "machine_path_length"), "0");
  EXPECT_EQ(JsonText(object, "machine_path"), L"");
  EXPECT_EQ(Bool(object, "machine_path_exists"), "false");
  EXPECT_EQ(JsonText(object, "start_path"), Wide(path));
  EXPECT_EQ(JsonText(object, "problem"), L"none");
  EXPECT_EQ(JsonText(object, "diagnosis"), L"nothing stands in the way of a start");
  EXPECT_EQ(Number(object, "exit"), "0");

  Outcome kv = RunTdctl("status --format=kv");
  Keys keys = ParseKv(kv.out);
  EXPECT_EQ(keys["window"], "1");
  EXPECT_EQ(keys["serving"], "1");
  EXPECT_EQ(keys["sync"], "1");
  EXPECT_EQ(keys["modem"], "1");
  EXPECT_EQ(keys["user_path"], path);
  EXPECT_EQ(keys["problem"], "none");
  EXPECT_EQ(keys["exit"], "0");
  // The same items, key for key.
  EXPECT_EQ(keys.size(), object.size());
  // What the status asked the manager.
  EXPECT_EQ(standin.Messages(),
            (Lines{RequestLine(known::kCheckApiStatus), RequestLine(known::kGetSyncStatus),
                   RequestLine(known::kCheckApiStatus), RequestLine(known::kGetSyncStatus)}));
}

// Characters outside ASCII reach json as \u escapes of the ANSI code page's characters.
TEST_F(Tdctl, JsonEscapesTextOutsideAscii) {
  const std::string path = "C:\\caf\xE9\\tab\there \"quoted\" back\\slash.exe";
  SetMachinePath(path);
  Outcome outcome = RunTdctl("status --format=json");
  JsonObject object = ParseJson(outcome.out);
  wchar_t expected[128] = {};
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, expected, 128), 0);
  EXPECT_EQ(JsonText(object, "machine_path"), std::wstring(expected));
  ASSERT_EQ(outcome.out.size(), 1u);
  EXPECT_EQ(outcome.out[0].find('\t'), std::string::npos);
}

struct QuietRow {
  bool withStandin;
  std::vector<std::string> options;  // of the stand-in
  const char* arguments;
  DWORD exitCode;
};

TEST_F(Tdctl, QuietPrintsNothingAndKeepsTheExitCode) {
  const QuietRow kRows[] = {
      {false, {}, "check --quiet", 1},
      {false, {}, "--quiet comm", 0},
      {false, {}, "status --quiet", kExitStartBlocked},
      {false, {}, "wait running --timeout=1 --quiet --format=json", kExitTimeout},
      {true, {}, "--quiet sync-status", 0},
      {true, {"--hang"}, "check --timeout=2 --quiet", kExitTimeout},
  };
  for (const QuietRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunBesideStandin(row.withStandin, row.options, row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.out, Lines{});
    EXPECT_EQ(outcome.err, Lines{});
  }
  // A command line that is refused still says why.
  Outcome refused = RunTdctl("--quiet check now");
  EXPECT_EQ(refused.exitCode, kExitUsage);
  EXPECT_EQ(refused.out, Lines{});
  ASSERT_FALSE(refused.err.empty());
  EXPECT_EQ(refused.err[0], "tdctl: unexpected argument 'now'");
}

struct RefusedRow {
  const char* arguments;
  const char* error;
};

// Refused before anything is called, in every format: text on stderr, nothing on stdout.
TEST_F(Tdctl, BadOptionsAreRefused) {
  const RefusedRow kRows[] = {
      {"check --timeout=0", "tdctl: bad value '0' for --timeout: give whole seconds, 1 to 2000000"},
      {"--timeout=1.5 check",
       "tdctl: bad value '1.5' for --timeout: give whole seconds, 1 to 2000000"},
      {"--timeout=2000001 check",
       "tdctl: bad value '2000001' for --timeout: give whole seconds, 1 to 2000000"},
      {"check --timeout", "tdctl: missing value after --timeout"},
      {"--format=xml check", "tdctl: bad value 'xml' for --format: give text, kv or json"},
      {"check --format", "tdctl: missing value after --format"},
      {"--version check", "tdctl: --version takes no command"},
      {"--format=json", "tdctl: no command given"},
      {"--format=json check now", "tdctl: unexpected argument 'now'"},
      {"wait", "tdctl: missing state: running, serving, stopped or idle"},
      {"wait asleep", "tdctl: unknown state 'asleep': give running, serving, stopped or idle"},
      {"wait running stopped", "tdctl: unexpected argument 'stopped'"},
      {"status now", "tdctl: unexpected argument 'now'"},
  };
  Standin standin;
  ASSERT_TRUE(standin.Running());
  for (const RefusedRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, kExitUsage);
    EXPECT_EQ(outcome.out, Lines{});
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err[0], row.error);
  }
  EXPECT_EQ(standin.Messages(), Lines{});
}

// --- words in any case -------------------------------------------------------------------

struct WordRow {
  const char* arguments;
  DWORD exitCode;
  Lines out;
  Lines messages;
};

TEST_F(Tdctl, WordsAreTakenInAnyCase) {
  const WordRow kRows[] = {
      {"CHECK",
       0,
       {"manager: running, serves this interface", kOk},
       {RequestLine(known::kCheckApiStatus)}},
      {"Comm Usb ON", 0, {kOk}, {RequestLine(known::kResetComm)}},
      {"comm MODEM On", 0, {kOk}, {MenuLine(known::kMenuModem)}},
      {"COMM LOCAL OFF", 0, {kOk}, {MenuLine(known::kMenuLocal)}},
      {"comm Infrared", 0, {"infrared: off (0)", kOk}, {}},
      {"SHOW Setup", 0, {kOk}, {RequestLine(known::kDisplaySetupDlg)}},
      {"Wait RUNNING", 0, {"manager: running"}, {}},
      {"sync-status --format=KV",
       0,
       {"sync=0", "result=TD_OK", "code=0x00000000", "exit=0"},
       {RequestLine(known::kGetSyncStatus)}},
      {"STOP", 0, {kOk}, {RequestLine(known::kQuit)}},
  };
  for (const WordRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    test_support::DeleteManagerSettings();
    Standin standin;
    ASSERT_TRUE(standin.Running());
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, Lines{});
    EXPECT_EQ(standin.Messages(), row.messages);
  }
  Outcome help = RunTdctl("HELP Stop");
  EXPECT_EQ(help.exitCode, 0u);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0], "usage: tdctl stop");
}

// --- status: the stored path and what a start makes of it --------------------------------

enum class Stored { kNothing, kUser, kMachine, kUserDword, kUserAndMachine };

struct PathRow {
  const char* name;
  Stored stored;
  std::string path;  // the text stored (kUserDword: ignored)
  DWORD number;      // kUserDword: the number stored
  DWORD exitCode;
  const char* problem;
  std::string diagnosis;  // the start of the diagnosis line, after "diagnosis: "
};

TEST_F(Tdctl, StatusDiagnosesTheStoredPath) {
  const std::string standin = test_support::StandinPath();
  const std::string directory = test_support::ProgramDirectory();
  std::string batch = test_support::TempFilePath("start");
  batch.replace(batch.size() - 4, 4, ".bat");
  HANDLE batchFile = CreateFileA(batch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(batchFile, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(batchFile, "@echo off\r\n", 11, &written, nullptr);
  CloseHandle(batchFile);
  // 512 characters need 513 bytes with the terminator: one more than a start has room for.
  const std::string longest = "C:\\" + std::string(511 - 3 - 4, 'a') + ".exe";  // 511 + 1 bytes
  const std::string tooLong = "C:\\" + std::string(512 - 3 - 4, 'a') + ".exe";  // 512 + 1 bytes
  const std::string launchFails = ": a start ends in TDERR_LAUNCH_FAILED";

  const PathRow kRows[] = {
      {"good per-user path", Stored::kUser, standin, 0, 0, "none",
       "nothing stands in the way of a start"},
      {"good machine-wide path", Stored::kMachine, standin, 0, 0, "none",
       "nothing stands in the way of a start"},
      {"nothing stored", Stored::kNothing, "", 0, kExitStartBlocked, "no_path",
       "no path is stored per user or machine-wide: a start asks for a program with an empty "
       "name and ends in TDERR_LAUNCH_FAILED"},
      {"per-user number", Stored::kUserDword, "", 1, kExitStartBlocked, "wrong_type",
       "the per-user path is stored as REG_DWORD, not REG_SZ: a start ends in TDERR_PATH_READ"},
      // A number whose first byte is zero leaves no text, so the machine-wide path is read.
      {"per-user zero over a machine-wide path", Stored::kUserAndMachine, standin, 0, 0, "none",
       "the per-user path is stored as REG_DWORD, not REG_SZ, so the start passes it over for "
       "the machine-wide path: nothing stands in the way of a start"},
      {"512 characters", Stored::kUser, tooLong, 0, kExitStartBlocked, "too_long",
       "the per-user path takes 513 bytes; a start has room for 512, terminator included"},
      {"511 characters fit", Stored::kUser, longest, 0, kExitStartBlocked, "missing",
       "the program " + longest + " does not exist" + launchFails},
      {"quoted", Stored::kUser, "\"" + standin + "\"", 0, kExitStartBlocked, "quoted",
       "the path is quoted: the quotes are taken as part of the program's name" + launchFails},
      {"with arguments", Stored::kUser, standin + " -d -v", 0, kExitStartBlocked, "arguments",
       "the path holds arguments after the program ('-d -v'): the whole text is taken as the "
       "program's name" +
           launchFails},
      {"relative", Stored::kMachine, "bin\\standin_manager.exe", 0, kExitStartBlocked, "relative",
       "the path is relative: a start resolves it against the caller's working directory"},
      {"batch file", Stored::kUser, batch, 0, kExitStartBlocked, "batch",
       "the path names a batch file, not a program"},
      {"missing program", Stored::kUser, directory + "no_such_manager.exe", 0, kExitStartBlocked,
       "missing", "the program " + directory + "no_such_manager.exe does not exist" + launchFails},
  };
  for (const PathRow& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    switch (row.stored) {
      case Stored::kNothing: break;
      case Stored::kUser: SetUserPath(row.path); break;
      case Stored::kMachine: SetMachinePath(row.path); break;
      case Stored::kUserDword:
        test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_DWORD, &row.number,
                                   sizeof row.number);
        break;
      case Stored::kUserAndMachine:
        test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_DWORD, &row.number,
                                   sizeof row.number);
        SetMachinePath(row.path);
        break;
    }
    Outcome text = RunTdctl("status");
    EXPECT_EQ(text.exitCode, row.exitCode);
    EXPECT_EQ(text.err, Lines{});
    ASSERT_FALSE(text.out.empty());
    EXPECT_TRUE(StartsWith(text.out.back(), "diagnosis: " + row.diagnosis)) << text.out.back();
    EXPECT_EQ(text.out[0], "manager window: none (not running)");

    Outcome kv = RunTdctl("status --format=kv");
    EXPECT_EQ(kv.exitCode, row.exitCode);
    Keys keys = ParseKv(kv.out);
    EXPECT_EQ(keys["problem"], row.problem);
    EXPECT_EQ(keys["diagnosis"], text.out.back().substr(11));
  }
  // It explains and changes nothing: the last row's settings are as they were stored.
  DWORD type = REG_NONE;
  std::string data;
  ASSERT_TRUE(test_support::GetUserValue(known::kCoreSection, known::kPathValue, &type, &data));
  EXPECT_EQ(data, kRows[sizeof kRows / sizeof kRows[0] - 1].path + '\0');
  EXPECT_FALSE(test_support::UserKeyExists(known::kManagerSection));
  DeleteFileA(batch.c_str());
}

// What status says about each diagnosis is what a start then does.
TEST_F(Tdctl, StartEndsAsTheDiagnosisSays) {
  struct Row {
    const char* name;
    std::string path;
    DWORD startExit;  // TDERR_LAUNCH_FAILED: 8, TD_OK: 0
  };
  const std::string standin = test_support::StandinPath();
  const Row kRows[] = {
      {"good", standin, 0},
      {"quoted", "\"" + standin + "\"", 8},
      {"with arguments", standin + " -d", 8},
      {"missing", test_support::ProgramDirectory() + "no_such_manager.exe", 8},
  };
  environment_.Set("TDSTANDIN_QUIET", "1");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    SetUserPath(row.path);
    Outcome status = RunTdctl("status --format=kv");
    Outcome start = RunTdctl("start");
    EXPECT_EQ(start.exitCode, row.startExit);
    EXPECT_EQ(status.exitCode, row.startExit == 0 ? 0u : kExitStartBlocked);
    test_support::EndStrayManagers();
  }
}

}  // namespace
