// tdctl.exe as scripts and installers use it: a time bound on a manager that does not answer,
// waiting for a state, a started manager that does not hold tdctl's output, output for
// programs (kv and json, parsed back here), words in any case, and the status report with its
// diagnosis of the stored program path.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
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
// What start and restart say when no manager ran before them: the command's word first.
std::string LaunchedLine(const std::string& arguments) {
  return arguments.substr(0, arguments.find(' ')) +
         ": the manager was not running; it was started, and its window appeared";
}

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

// The bound of the rows that finish is far above their time, which on a loaded machine is more
// than 2 s for a start (tdctl's call apart is a process of its own).
TEST_F(Tdctl, CommandsThatDoNotSendFinishAgainstAHungManager) {
  const FinishingRow kRows[] = {
      {"version --timeout=10", 0, kOk},
      {"--version --timeout=10", 0, kOk},
      {"comm --timeout=10", 0, kOk},
      {"comm usb --timeout=10", 0, kOk},
      {"start --timeout=10", 0, kOk},
      {"wait running --timeout=10", 0, "manager: running"},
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

struct LimitRow {
  const char* arguments;  // with --format=kv
  DWORD exitCode;
  const char* outcome;  // the outcome key; null: none
};

const char kHungText[] = "the manager's window exists but it took no messages for 30 s";

// Without a bound of its own, or with one beyond the library's hang limit, a command whose
// request a manager takes no messages for ends when the library gives the request up, and says
// so. The rows run side by side against one such stand-in, so that the table costs one limit.
class TdctlHung : public Tdctl {};

TEST_F(TdctlHung, CommandsEndAtTheLibrarysHangLimitAndSaySo) {
  const LimitRow kRows[] = {
      {"check", 3, nullptr},
      {"sync-status", 3, nullptr},
      {"show setup", 3, nullptr},
      {"log 1", 3, nullptr},
      {"comm modem on", 3, nullptr},
      {"comm usb on", 3, nullptr},
      {"check --timeout=90", 3, nullptr},
      {"stop", 6, "hung"},
      {"restart", 6, "hung"},
      // One limit, not one per request: the sync status is not asked for after the check.
      {"status", kExitStartBlocked, nullptr},
  };
  Standin standin({"--hang"});
  ASSERT_TRUE(standin.Running());
  std::vector<std::unique_ptr<TdctlRun>> runs;
  for (const LimitRow& row : kRows) {
    runs.push_back(std::make_unique<TdctlRun>(std::string(row.arguments) + " --format=kv"));
  }
  // The same for people, beside them.
  TdctlRun text("check");
  for (size_t i = 0; i < runs.size(); ++i) {
    const LimitRow& row = kRows[i];
    SCOPED_TRACE(row.arguments);
    Outcome outcome = runs[i]->Finish();
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.err, Lines{});
    Keys keys = ParseKv(outcome.out);
    EXPECT_EQ(keys["hung"], "1");
    if (row.outcome != nullptr) {
      EXPECT_EQ(keys["outcome"], row.outcome);
    }
    EXPECT_EQ(keys.count("sync"), 0u);
    EXPECT_GE(outcome.elapsedMs, known::kHangLimitMs - 1000);
    EXPECT_LT(outcome.elapsedMs, 2 * known::kHangLimitMs);
  }
  Outcome people = text.Finish();
  EXPECT_EQ(people.out,
            (Lines{std::string("manager: ") + kHungText,
                   "TDERR_NOT_CONFIRMED (0x10000003): the manager did not acknowledge the "
                   "request, or a setting read back differs"}));
  EXPECT_TRUE(NoTdctlLeft());
  // Nothing was started beside it, and it runs on.
  EXPECT_EQ(test_support::ChildProcessIds(test_support::kStandinExe),
            std::vector<DWORD>{standin.ProcessId()});
  EXPECT_TRUE(standin.Running());
  standin.End();
}

// A manager window of this test's own whose handling of a request runs a message loop until
// it is released, as a manager's does that shows a dialog from inside a request: it takes other
// messages meanwhile, but does not answer the request.
class BusyManagerWindow {
 public:
  BusyManagerWindow() {
    release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    EXPECT_NE(thread_, nullptr);
    if (thread_ != nullptr) {
      EXPECT_EQ(WaitForSingleObject(ready_, 60000), WAIT_OBJECT_0);
    }
  }
  ~BusyManagerWindow() {
    SetEvent(release_);
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    CloseHandle(ready_);
    CloseHandle(release_);
  }
  BusyManagerWindow(const BusyManagerWindow&) = delete;
  BusyManagerWindow& operator=(const BusyManagerWindow&) = delete;

  bool Exists() const { return window_ != nullptr; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BusyManagerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == known::kRequestMessage && self != nullptr) {
      while (MsgWaitForMultipleObjects(1, &self->release_, FALSE, INFINITE, QS_ALLINPUT) !=
             WAIT_OBJECT_0) {
        MSG pending;
        while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
      }
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
  }

  static DWORD WINAPI Run(void* argument) {
    auto* self = static_cast<BusyManagerWindow*>(argument);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kManagerClass;
    RegisterClassA(&windowClass);  // or registered by an earlier run, with this procedure
    HWND window = CreateWindowExA(0, kManagerClass, nullptr, WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (window != nullptr)
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    SetEvent(self->ready_);
    MSG message;
    while (window != nullptr && GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
    }
    UnregisterClassA(kManagerClass, windowClass.hInstance);
    return 0;
  }

  HANDLE release_ = nullptr;
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
};

// What a program started from the stored path does: it ends with 0 at once, as a launcher that
// hands over does, so that the start goes on waiting for a window (one that ends with another
// code ends the start at once); or its window comes long after the bound.
constexpr char kExitsAtOnce[] = "TDSTANDIN_EXIT_BEFORE_WINDOW=0";
constexpr char kWindowLate[] = "TDSTANDIN_WINDOW_DELAY=8000";

enum class Manager { kNone, kStandin, kBusyWindow };

struct StallRow {
  const char* name;
  Manager manager;
  std::vector<std::string> options;  // of a running stand-in
  const char* launched;              // the environment of the one a start launches; null: none
  const char* arguments;
  const char* waitingFor;
  std::string line;  // after "tdctl: TdXxx did not finish within N s: "
};

void PrintTo(const StallRow& row, std::ostream* out) { *out << row.name; }

// A call that the bound ends says what it was waiting for, from what tdctl can see: the
// manager's answer, its window to appear, or its window to go. Each row is a test of its own, so
// that the shards of the program run the rows side by side.
std::vector<StallRow> StallRows() {
  const std::string noWindow =
      "no window of the manager's class appeared in time; a manager that was started may still "
      "create one after tdctl has ended ('tdctl status' explains the stored path)";
  const std::string notGone =
      "the manager was asked to quit, but its window did not go in time (it takes messages); it "
      "may still go after tdctl has ended";
  return {
      {"a start whose program exits at once with 0",
       Manager::kNone,
       {},
       kExitsAtOnce,
       "start --timeout=2",
       "window",
       noWindow},
      {"a start whose window comes late",
       Manager::kNone,
       {},
       kWindowLate,
       "start --timeout=2",
       "window",
       noWindow},
      // The old window has to go before the bound for the restart to be waiting for a window:
      // on a loaded machine the quit alone (tdctl's call apart started, the request sent and
      // handled) can take longer than 2 s.
      {"a restart whose new program exits at once with 0",
       Manager::kStandin,
       {},
       kExitsAtOnce,
       "restart --timeout=8",
       "window",
       noWindow},
      {"a stop of a manager that keeps its window",
       Manager::kStandin,
       {"--quit=linger"},
       nullptr,
       "stop --timeout=2",
       "window_to_go",
       notGone},
      {"a restart in its exit wait",
       Manager::kStandin,
       {"--quit=linger"},
       nullptr,
       "restart --timeout=2",
       "window_to_go",
       notGone + ", but no manager is started then"},
      {"a stop of a manager that takes no messages",
       Manager::kStandin,
       {"--hang"},
       nullptr,
       "stop --timeout=2",
       "answer",
       "the manager does not answer (its window exists, but takes no messages); the request may "
       "still be carried out after tdctl has ended"},
      {"a request to a manager busy inside another",
       Manager::kBusyWindow,
       {},
       nullptr,
       "show setup --timeout=2",
       "answer",
       "the manager has not answered the request (its window takes other messages); the "
       "request may still be carried out after tdctl has ended"},
  };
}

class TdctlStall : public Tdctl, public testing::WithParamInterface<StallRow> {};

TEST_P(TdctlStall, ATimeoutSaysWhatTheCallWasWaitingFor) {
  const StallRow& row = GetParam();
  SCOPED_TRACE(row.name);
  SetUserPath(test_support::StandinPath());
  const char* call = row.manager == Manager::kBusyWindow ? "TdDisplaySetupDlg" : "TdSetAppStatus";
  for (const char* format : {"text", "kv"}) {
    SCOPED_TRACE(format);
    test_support::ScopedEnvironment launched;
    launched.Unset("TDSTANDIN_QUIT");
    const std::string record = test_support::TempFilePath("launched");
    Outcome outcome;
    {
      std::unique_ptr<Standin> standin;
      std::unique_ptr<BusyManagerWindow> busy;
      if (row.manager == Manager::kStandin) {
        standin.reset(new Standin(row.options));
        ASSERT_TRUE(standin->Running());
      }
      if (row.manager == Manager::kBusyWindow) {
        busy.reset(new BusyManagerWindow());
        ASSERT_TRUE(busy->Exists());
      }
      if (row.launched != nullptr) {
        std::string setting = row.launched;
        size_t equals = setting.find('=');
        launched.Set(setting.substr(0, equals), setting.substr(equals + 1));
        DeleteFileA(record.c_str());
        launched.Set("TDSTANDIN_RECORD", record);
      }
      outcome = RunTdctl(std::string(row.arguments) + " --format=" + format);
      if (standin) standin->End();
    }
    const std::string arguments = row.arguments;
    const std::string seconds = arguments.substr(arguments.find("--timeout=") + 10);
    EXPECT_EQ(outcome.exitCode, kExitTimeout);
    EXPECT_EQ(outcome.err, Lines{});
    if (std::string(format) == "text") {
      EXPECT_EQ(outcome.out, Lines{std::string("tdctl: ") + call + " did not finish within " +
                                   seconds + " s: " + row.line});
    } else {
      EXPECT_EQ(ParseKv(outcome.out), (Keys{{"result", "TIMEOUT"},
                                            {"call", call},
                                            {"waiting_for", row.waitingFor},
                                            {"timeout", seconds},
                                            {"exit", "12"}}));
    }
    EXPECT_TRUE(NoTdctlLeft());
    // As the line says: a manager that was started late still makes its window. Its record
    // shows that it was started: on a loaded machine the bound can pass before the library has
    // begun the start, and tdctl then ends the call apart with the start in it.
    if (row.launched == kWindowLate) {
      bool began = false;
      for (const std::string& line : test_support::ReadLines(record)) {
        began |= line.compare(0, 8, "cmdline ") == 0;
      }
      if (began) {
        DWORD start = GetTickCount();
        while (!ManagerWindowExists() && GetTickCount() - start < kGoneWithinMs) Sleep(50);
        EXPECT_TRUE(ManagerWindowExists());
      } else {
        std::printf(
            "note: no manager had begun when the bound passed; its window is not awaited\n");
      }
    }
    DeleteFileA(record.c_str());
    test_support::EndStrayManagers();
  }
}

INSTANTIATE_TEST_SUITE_P(EachStall, TdctlStall, testing::ValuesIn(StallRows()));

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
    // Only tdctl's own lines: the manager's output went elsewhere.
    EXPECT_EQ(test_support::SplitLines(read.text), (Lines{LaunchedLine(arguments), kOk}));
    bool started = false;
    for (const std::string& line : test_support::ReadLines(record)) started |= line == "ready";
    EXPECT_TRUE(started);
  }
  DeleteFileA(record.c_str());
}

// A parent that hands tdctl an inheritable pipe besides its standard handles (a batch file's
// captured output, a build tool's job pipe): the manager that tdctl starts must not keep it
// open, so the pipe ends once tdctl has exited although the manager runs on.
TEST_F(Tdctl, AStartedManagerGetsNoneOfTdctlsOtherHandles) {
  std::string record = test_support::TempFilePath("extra-pipe");
  SetUserPath(test_support::StandinPath());
  environment_.Set("TDSTANDIN_RECORD", record);
  environment_.Set("TDSTANDIN_QUIET", "1");
  for (const char* arguments : {"start --v", "restart", "start --timeout=60"}) {
    SCOPED_TRACE(arguments);
    DeleteFileA(record.c_str());
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    PipeRead read = {readEnd, std::string()};
    Outcome outcome;
    {
      // tdctl inherits every inheritable handle of this process, the pipe's write end with it.
      TdctlRun run(arguments);
      CloseHandle(writeEnd);
      outcome = run.Finish();
    }
    HANDLE reader = CreateThread(nullptr, 0, ReadToEnd, &read, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    bool ended = WaitForSingleObject(reader, 60000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the extra pipe did not end while the started manager ran";
    bool managerRanAtTheEnd = ManagerWindowExists();
    test_support::EndStrayManagers();
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
    CloseHandle(readEnd);

    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.out, (Lines{LaunchedLine(arguments), kOk}));
    EXPECT_TRUE(managerRanAtTheEnd);
    EXPECT_EQ(read.text, "");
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
  EXPECT_EQ(Bool(object, "machine_path_hidden"), "false");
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
      // Leading zeros change no value: zero is still zero, too much still too much.
      {"check --timeout=00000000000",
       "tdctl: bad value '00000000000' for --timeout: give whole seconds, 1 to 2000000"},
      {"--timeout=000000002000001 check",
       "tdctl: bad value '000000002000001' for --timeout: give whole seconds, 1 to 2000000"},
      {"--timeout=99999999999999999999999 check",
       "tdctl: bad value '99999999999999999999999' for --timeout: give whole seconds, 1 to "
       "2000000"},
      {"check --timeout", "tdctl: missing value after --timeout"},
      // One bound only: a second one is refused, not taken instead of the first.
      {"check --timeout=2 --timeout=60", "tdctl: --timeout given twice"},
      {"--timeout 5 stop --timeout=5", "tdctl: --timeout given twice"},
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
      {"STOP",
       0,
       {"stop: the manager was running and has stopped", kOk},
       {RequestLine(known::kQuit)}},
  };
  tdctl_test::RowStandins standins;
  for (const WordRow& row : kRows) {
    SCOPED_TRACE(row.arguments);
    test_support::DeleteManagerSettings();
    ASSERT_TRUE(standins.Start({}, row.messages));
    Outcome outcome = RunTdctl(row.arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, Lines{});
    EXPECT_EQ(standins.Messages(), row.messages);
  }
  Outcome help = RunTdctl("HELP Stop");
  EXPECT_EQ(help.exitCode, 0u);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0], "usage: tdctl stop");
}

// --- status: the stored path and what a start makes of it --------------------------------

// kUserAndMachine: a number per user, the path machine-wide; kUserOverMachine: the path per
// user, the stand-in machine-wide; kUserWide, kMachineWide: the path (UTF-8 here) stored as
// wide text.
enum class Stored {
  kNothing,
  kUser,
  kMachine,
  kUserDword,
  kUserAndMachine,
  kUserOverMachine,
  kUserWide,
  kMachineWide,
  kUserExpandable
};

// Stores the path, given in UTF-8, as the wide text that the registry keeps.
void SetWidePath(HKEY hive, const char* root, const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(),
                                   static_cast<int>(wide.size()));
  ASSERT_GT(length, 0);
  win32::UniqueKey key;
  std::string path = std::string(root) + known::kCoreSection;
  // The machine-wide path lives in the 32-bit view, where the library and tdctl read it.
  const REGSAM view = hive == HKEY_LOCAL_MACHINE ? known::kMachineView : 0;
  ASSERT_EQ(RegCreateKeyExA(hive, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                            key.Receive(), nullptr),
            ERROR_SUCCESS);
  std::wstring name(known::kPathValue, known::kPathValue + strlen(known::kPathValue));
  ASSERT_EQ(RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(wide.c_str()),
                           static_cast<DWORD>(length * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

void Store(Stored stored, const std::string& path, DWORD number) {
  switch (stored) {
    case Stored::kNothing: break;
    case Stored::kUser: SetUserPath(path); break;
    case Stored::kMachine: SetMachinePath(path); break;
    case Stored::kUserDword:
      test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_DWORD, &number,
                                 sizeof number);
      break;
    case Stored::kUserExpandable:
      test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_EXPAND_SZ,
                                 path.c_str(), static_cast<DWORD>(path.size() + 1));
      break;
    case Stored::kUserAndMachine:
      test_support::SetUserValue(known::kCoreSection, known::kPathValue, REG_DWORD, &number,
                                 sizeof number);
      SetMachinePath(path);
      break;
    case Stored::kUserOverMachine:
      SetUserPath(path);
      SetMachinePath(test_support::StandinPath());
      break;
    case Stored::kUserWide: SetWidePath(HKEY_CURRENT_USER, known::kUserRoot, path); break;
    case Stored::kMachineWide: SetWidePath(HKEY_LOCAL_MACHINE, known::kMachineRoot, path); break;
  }
}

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
  const std::string folder = directory.substr(0, directory.size() - 1);
  char here[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof here, here), 0u);
  const std::string workingDirectory = here;  // tdctl's too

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
      // Of another type and too long for the start's buffer: the type is what needs mending.
      {"per-user expandable text of 512 characters", Stored::kUserExpandable, tooLong, 0,
       kExitStartBlocked, "wrong_type", "the per-user path is stored as REG_EXPAND_SZ, not REG_SZ"},
      {"512 characters", Stored::kUser, tooLong, 0, kExitStartBlocked, "too_long",
       "the per-user path takes 513 characters; a start has room for 512, terminator included"},
      {"511 characters fit", Stored::kUser, longest, 0, kExitStartBlocked, "missing",
       "the program " + longest + " does not exist" + launchFails},
      {"quoted", Stored::kUser, "\"" + standin + "\"", 0, kExitStartBlocked, "quoted",
       "the path is quoted: the quotes are taken as part of the program's name" + launchFails},
      {"with arguments", Stored::kUser, standin + " -d -v", 0, kExitStartBlocked, "arguments",
       "the path holds arguments after the program ('-d -v'): the whole text is taken as the "
       "program's name" +
           launchFails},
      // Blanks at the end are no arguments: the program before them is what counts. The file
      // system drops trailing spaces from a name (not tabs: a name ending in one is missing).
      {"trailing spaces after the program", Stored::kUser, standin + "   ", 0, 0, "none",
       "nothing stands in the way of a start"},
      {"a trailing tab after the program", Stored::kUser, standin + " \t", 0, kExitStartBlocked,
       "missing", "the program \""},
      {"trailing blanks after a missing program", Stored::kUser,
       directory + "no_such_manager.exe   ", 0, kExitStartBlocked, "missing", "the program \""},
      {"arguments, then trailing blanks", Stored::kUser, standin + " -d  ", 0, kExitStartBlocked,
       "arguments", "the path holds arguments after the program ('\"-d  \"')"},
      {"relative", Stored::kMachine, "bin\\standin_manager.exe", 0, kExitStartBlocked, "relative",
       "the path is relative: a start resolves it against the caller's working directory"},
      {"batch file", Stored::kUser, batch, 0, kExitStartBlocked, "batch",
       "the path names a batch file, not a program"},
      {"a folder", Stored::kUser, folder, 0, kExitStartBlocked, "folder",
       "the path " + folder + " is a folder, not a program" + launchFails},
      {"a relative folder", Stored::kUser, ".", 0, kExitStartBlocked, "relative",
       "the path is relative: a start resolves it against the caller's working directory (from "
       "here: " +
           workingDirectory + ", a folder)"},
      {"blank", Stored::kUser, " \t ", 0, kExitStartBlocked, "blank",
       "the path is blank (\" \\t \"): a start asks for a program with a blank name and ends in "
       "TDERR_LAUNCH_FAILED"},
      // What code page 1252 cannot hold: the start reads it as stored, and finds no such
      // program; tdctl's ANSI output shows '?' in its place.
      {"per user, outside the ANSI code page", Stored::kUserWide, "C:\\\u6F22\u5B57\\manager.exe",
       0, kExitStartBlocked, "missing",
       "the program C:\\??\\manager.exe does not exist" + launchFails},
      {"machine-wide, outside the ANSI code page", Stored::kMachineWide,
       "C:\\\u6F22\u5B57\\manager.exe", 0, kExitStartBlocked, "missing",
       "the program C:\\??\\manager.exe does not exist" + launchFails},
      {"a good per-user path over a machine-wide one", Stored::kUserOverMachine, standin, 0, 0,
       "none", "nothing stands in the way of a start"},
      {"a missing per-user program over a machine-wide one", Stored::kUserOverMachine,
       directory + "no_such_manager.exe", 0, kExitStartBlocked, "missing",
       "the program " + directory + "no_such_manager.exe does not exist" + launchFails +
           "; the per-user value hides the machine-wide path"},
      {"missing program", Stored::kUser, directory + "no_such_manager.exe", 0, kExitStartBlocked,
       "missing", "the program " + directory + "no_such_manager.exe does not exist" + launchFails},
  };
  for (const PathRow& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Store(row.stored, row.path, row.number);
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
    // A start reads the machine-wide value only when no per-user text is there.
    const bool hidden = row.stored == Stored::kUserOverMachine;
    EXPECT_EQ(keys["machine_path_hidden"], hidden ? "1" : "0");
    ASSERT_GE(text.out.size(), 2u);
    const std::string& machineLine = text.out[text.out.size() - 2];
    EXPECT_TRUE(StartsWith(machineLine, "machine-wide path: ")) << machineLine;
    const std::string hiddenNote = ", hidden by the per-user value";
    EXPECT_EQ(machineLine.size() > hiddenNote.size() &&
                  machineLine.compare(machineLine.size() - hiddenNote.size(), hiddenNote.size(),
                                      hiddenNote) == 0,
              hidden)
        << machineLine;
    // The ANSI read gives '?' for what the code page cannot hold; the line says so.
    if (row.stored == Stored::kUserWide || row.stored == Stored::kMachineWide) {
      const std::string& pathLine =
          text.out[text.out.size() - (row.stored == Stored::kUserWide ? 3 : 2)];
      const std::string shown = "C:\\??\\manager.exe (characters the ANSI code page cannot hold)";
      EXPECT_TRUE(pathLine.size() > shown.size() &&
                  pathLine.compare(pathLine.size() - shown.size(), shown.size(), shown) == 0)
          << pathLine;
    }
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
// A copy of the stand-in in a folder whose name code page 1252 cannot hold; gone with the object.
class StandinInWideFolder {
 public:
  StandinInWideFolder() {
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    EXPECT_GT(n, 0u);
    folder_ = std::wstring(temp, n) + L"tdctl-\u6F22\u5B57";
    program_ = folder_ + L"\\" +
               std::wstring(test_support::kStandinExe,
                            test_support::kStandinExe + strlen(test_support::kStandinExe));
    std::string standin = test_support::StandinPath();
    std::wstring source(standin.begin(), standin.end());  // an ASCII path in the tests' build
    EXPECT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CopyFileW(source.c_str(), program_.c_str(), FALSE)) << GetLastError();
  }
  ~StandinInWideFolder() {
    DeleteFileW(program_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  StandinInWideFolder(const StandinInWideFolder&) = delete;
  StandinInWideFolder& operator=(const StandinInWideFolder&) = delete;

  std::string Utf8() const {
    char text[MAX_PATH * 3];
    int n = WideCharToMultiByte(CP_UTF8, 0, program_.c_str(), -1, text, sizeof text, nullptr,
                                nullptr);
    EXPECT_GT(n, 0);
    return n > 0 ? text : "";
  }

 private:
  std::wstring folder_;
  std::wstring program_;
};

// What status says about each diagnosis is what a start then does.
TEST_F(Tdctl, StartEndsAsTheDiagnosisSays) {
  struct Row {
    const char* name;
    std::string path;
    DWORD startExit;  // TDERR_LAUNCH_FAILED: 8, TD_OK: 0
    Stored stored = Stored::kUser;
  };
  const std::string standin = test_support::StandinPath();
  const std::string directory = test_support::ProgramDirectory();
  StandinInWideFolder wide;
  const Row kRows[] = {
      {"good", standin, 0},
      {"quoted", "\"" + standin + "\"", 8},
      {"with arguments", standin + " -d", 8},
      {"trailing spaces", standin + "   ", 0},
      {"a trailing tab", standin + " \t", 8},
      {"arguments, then trailing blanks", standin + " -d  ", 8},
      {"missing", directory + "no_such_manager.exe", 8},
      {"a folder", directory.substr(0, directory.size() - 1), 8},
      {"blank", " \t ", 8},
      // The program exists, under a name that the ANSI code page cannot hold.
      {"outside the ANSI code page", wide.Utf8(), 0, Stored::kUserWide},
  };
  environment_.Set("TDSTANDIN_QUIET", "1");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Store(row.stored, row.path, 0);
    Outcome status = RunTdctl("status --format=kv");
    Outcome start = RunTdctl("start");
    EXPECT_EQ(start.exitCode, row.startExit);
    EXPECT_EQ(status.exitCode, row.startExit == 0 ? 0u : kExitStartBlocked);
    test_support::EndStrayManagers();
  }
}

// A start whose program ends before its window says how it ended; one whose manager comes up,
// or whose program is still on its way when the start gives up, says nothing of the kind.
TEST_F(Tdctl, StartSaysWithWhichCodeItsProgramEnded) {
  struct Row {
    const char* name;
    const char* command;
    const char* setting;          // of the stand-in that the start runs; null: none
    DWORD exitCode;               // tdctl's
    const char* programExitCode;  // the key's value; null: no such key
  };
  const Row kRows[] = {
      {"exit code 3", "start", "TDSTANDIN_EXIT_BEFORE_WINDOW=3", 8, "3"},
      {"a crash", "start", "TDSTANDIN_CRASH_BEFORE_WINDOW=1", 8, "3221225477"},
      {"a restart whose program exits with 0xC0000135", "restart",
       "TDSTANDIN_EXIT_BEFORE_WINDOW=0xC0000135", 8, "3221225781"},
      {"the manager starts", "start", nullptr, 0, nullptr},
  };
  SetUserPath(test_support::StandinPath());
  environment_.Set("TDSTANDIN_QUIET", "1");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::ScopedEnvironment launched;
    if (row.setting != nullptr) {
      const std::string setting = row.setting;
      const size_t equals = setting.find('=');
      launched.Set(setting.substr(0, equals), setting.substr(equals + 1));
    }
    Outcome kv = RunTdctl(std::string(row.command) + " --format=kv");
    EXPECT_EQ(kv.exitCode, row.exitCode);
    Keys keys = ParseKv(kv.out);
    EXPECT_EQ(keys.count("program_exit_code"), row.programExitCode != nullptr ? 1u : 0u);
    if (row.programExitCode != nullptr) {
      EXPECT_EQ(keys["program_exit_code"], row.programExitCode);
      EXPECT_EQ(keys["outcome"], "launch_failed");
    }
    test_support::EndStrayManagers();
  }
  // The same for people: one line, with the code in hex as well.
  test_support::ScopedEnvironment launched;
  launched.Set("TDSTANDIN_EXIT_BEFORE_WINDOW", "3");
  Outcome text = RunTdctl("start");
  EXPECT_EQ(text.exitCode, 8u);
  ASSERT_EQ(text.out.size(), 3u);
  EXPECT_EQ(text.out[1],
            "program: ended with exit code 3 (0x00000003) before the manager's window appeared");
}

// tdctl reads the machine-wide path where the library does, in the 32-bit view of
// HKEY_LOCAL_MACHINE\Software, whatever its own word size; a value in the 64-bit view only is
// found by neither.
TEST_F(Tdctl, StatusAndStartReadTheMachineWidePathInThe32BitView) {
  if (!test_support::MachineHasTwoViews()) GTEST_SKIP() << "this system has one view only";
  using test_support::MachineView;
  struct Row {
    const char* name;
    MachineView view;
    DWORD statusExit;
    const char* problem;
    bool found;       // status reports the stored text as the machine-wide path
    DWORD startExit;  // TD_OK: 0, TDERR_LAUNCH_FAILED: 8
  };
  const Row kRows[] = {
      {"32-bit view", MachineView::k32Bit, 0, "none", true, 0},
      {"64-bit view", MachineView::k64Bit, kExitStartBlocked, "no_path", false, 8},
  };
  const std::string standin = test_support::StandinPath();
  environment_.Set("TDSTANDIN_QUIET", "1");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    test_support::SetMachineValueInView(row.view, known::kCoreSection, known::kPathValue, REG_SZ,
                                        standin.c_str(), static_cast<DWORD>(standin.size() + 1));
    Outcome status = RunTdctl("status --format=kv");
    EXPECT_EQ(status.exitCode, row.statusExit);
    Keys keys = ParseKv(status.out);
    EXPECT_EQ(keys["problem"], row.problem);
    EXPECT_EQ(keys["machine_path"], row.found ? standin : "");
    EXPECT_EQ(keys["start_path"], row.found ? standin : "");
    EXPECT_EQ(RunTdctl("start").exitCode, row.startExit);
    EXPECT_EQ(FindWindowA(kManagerClass, nullptr) != nullptr, row.found);
    test_support::EndStrayManagers();
  }
}

// --- stored texts in the output -----------------------------------------------------------

// A value as tdctl's text or kv output writes it, turned back into the stored bytes by the
// documented rule: a value in double quotes loses them and its escapes (\\ \" \t \n \r \xHH);
// any other stands as stored. In text, a double-byte character of the ANSI code page is whole,
// so its second byte is never an escape. False for a value that breaks the rule.
bool Unescape(const std::string& shown, bool doubleByteWhole, std::string* bytes) {
  bytes->clear();
  if (shown.empty() || shown[0] != '"') {
    *bytes = shown;
    return true;
  }
  if (shown.size() < 2 || shown.back() != '"') return false;
  const std::string body = shown.substr(1, shown.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (doubleByteWhole && IsDBCSLeadByte(c) && i + 1 < body.size()) {
      bytes->append(body, i, 2);
      ++i;
      continue;
    }
    if (c == '"') return false;  // a quote inside is always escaped
    if (c != '\\') {
      bytes->push_back(static_cast<char>(c));
      continue;
    }
    if (++i == body.size()) return false;
    switch (body[i]) {
      case '\\': bytes->push_back('\\'); break;
      case '"': bytes->push_back('"'); break;
      case 't': bytes->push_back('\t'); break;
      case 'n': bytes->push_back('\n'); break;
      case 'r': bytes->push_back('\r'); break;
      case 'x': {
        if (i + 2 >= body.size()) return false;
        unsigned value = 0;
        for (int digit = 0; digit < 2; ++digit) {
          char h = body[++i];
          value <<= 4;
          if (h >= '0' && h <= '9') value |= static_cast<unsigned>(h - '0');
          else if (h >= 'A' && h <= 'F') value |= static_cast<unsigned>(h - 'A' + 10);
          else return false;
        }
        bytes->push_back(static_cast<char>(value));
        break;
      }
      default: return false;
    }
  }
  return true;
}

// No byte of the lines can end a line or start a terminal's control sequence for any reader:
// none below 0x20 or 0x7F, and in kv none of 0x80 or more either.
bool Harmless(const Lines& lines, bool asciiOnly) {
  for (const std::string& line : lines) {
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F || (asciiOnly && byte >= 0x80)) return false;
    }
  }
  return true;
}

struct HostileRow {
  const char* name;
  UINT codePage;       // the ANSI code page the row is for; 0: any
  std::string stored;  // the per-user path's bytes
  std::string text;    // how the text output and the diagnosis show it
  std::string kv;      // its kv value
  const char* problem;
  std::string diagnosis;
};

const char kLaunchFails[] = ": a start ends in TDERR_LAUNCH_FAILED";

std::string Missing(const std::string& shown) {
  return "the program " + shown + " does not exist" + kLaunchFails;
}

// Stored paths that would forge a line of tdctl's own, hide what follows on a terminal, or give
// line splitters a false key: each is written so that it does none of that and reads back as
// stored, in all three formats.
TEST_F(Tdctl, StoredTextsCannotForgeTheOutput) {
  const std::string forgedLine = "C:\\m.exe\r\ndiagnosis: nothing stands in the way of a start";
  const std::string forgedText =
      R"("C:\\m.exe\r\ndiagnosis: nothing stands in the way of a start")";
  const HostileRow kRows[] = {
      {"CR LF and a diagnosis of tdctl's own", 0, forgedLine, forgedText, forgedText, "missing",
       Missing(forgedText)},
      {"a terminal's hide sequence", 0, "C:\\\x1B[8mhidden.exe", R"("C:\\\x1B[8mhidden.exe")",
       R"("C:\\\x1B[8mhidden.exe")", "missing", Missing(R"("C:\\\x1B[8mhidden.exe")")},
      {"vertical tab and form feed before false keys", 0, "C:\\a\vexit=0\fproblem=none.exe",
       R"("C:\\a\x0Bexit=0\x0Cproblem=none.exe")", R"("C:\\a\x0Bexit=0\x0Cproblem=none.exe")",
       "missing", Missing(R"("C:\\a\x0Bexit=0\x0Cproblem=none.exe")")},
      {"DEL and a tab", 0, "C:\\a\x7F\tb.exe", R"("C:\\a\x7F\tb.exe")", R"("C:\\a\x7F\tb.exe")",
       "missing", Missing(R"("C:\\a\x7F\tb.exe")")},
      // Backslashes alone need nothing: a plain path stands as stored.
      {"backslashes only", 0, "C:\\Program Files\\new\\table.exe",
       "C:\\Program Files\\new\\table.exe", "C:\\Program Files\\new\\table.exe", "missing",
       Missing("C:\\Program Files\\new\\table.exe")},
      {"a UNC path", 0, "\\\\server\\share\\m.exe", "\\\\server\\share\\m.exe",
       "\\\\server\\share\\m.exe", "missing", Missing("\\\\server\\share\\m.exe")},
      // Once quoted, a stored backslash before n is told from a line feed.
      {"backslash-n beside a line feed", 0, "C:\\new\n.exe", R"("C:\\new\n.exe")",
       R"("C:\\new\n.exe")", "missing", Missing(R"("C:\\new\n.exe")")},
      // A value that begins with a quote is quoted, so that no plain value looks quoted.
      {"a quote first", 0, "\"C:\\m.exe\"", R"("\"C:\\m.exe\"")", R"("\"C:\\m.exe\"")", "quoted",
       "the path is quoted: the quotes are taken as part of the program's name" +
           std::string(kLaunchFails)},
      // Bytes of 0x80 or more: characters of the code page stay in text; kv is ASCII, so that
      // a reader decoding UTF-8 cannot find a line separator (E2 80 A8) in it.
      {"characters of code page 1252", 1252, "C:\\caf\xE9\\\xE2\x80\xA8.exe",
       "C:\\caf\xE9\\\xE2\x80\xA8.exe", R"("C:\\caf\xE9\\\xE2\x80\xA8.exe")", "missing",
       Missing("C:\\caf\xE9\\\xE2\x80\xA8.exe")},
      // 0x9D is a C1 control character in code page 1252 (a terminal's OSC).
      {"a C1 control of code page 1252", 1252,
       "C:\\a\x9D"
       "0;x\x07.exe",
       R"("C:\\a\x9D0;x\x07.exe")", R"("C:\\a\x9D0;x\x07.exe")", "missing",
       Missing(R"("C:\\a\x9D0;x\x07.exe")")},
      // In code page 932 the second byte of 0x95 0x5C is a backslash, kept whole in text.
      {"a double-byte character ending in 0x5C", 932, "C:\\\x95\x5C\r.exe",
       "\"C:\\\\\x95\x5C\\r.exe\"", R"("C:\\\x95\\\r.exe")", "missing",
       Missing("\"C:\\\\\x95\x5C\\r.exe\"")},
      {"a C1 control of code page 932", 932, "C:\\\x80.exe", R"("C:\\\x80.exe")",
       R"("C:\\\x80.exe")", "missing", Missing(R"("C:\\\x80.exe")")},
  };
  const UINT codePage = GetACP();
  int run = 0;
  for (const HostileRow& row : kRows) {
    if (row.codePage != 0 && row.codePage != codePage) continue;
    SCOPED_TRACE(row.name);
    ++run;
    test_support::DeleteManagerSettings();
    SetUserPath(row.stored);
    const std::string length = std::to_string(row.stored.size() + 1);

    Outcome text = RunTdctl("status");
    EXPECT_EQ(text.exitCode, kExitStartBlocked);
    const std::string pathLine = "per-user path: REG_SZ, " + length + " bytes: " + row.text +
                                 " (no such file)";
    EXPECT_EQ(text.out,
              (Lines{"manager window: none (not running)", "interface: not served (not running)",
                     "synchronisation: unknown (the manager is not running)", "local: on (1)",
                     "modem: off (0)", "network: off (0)", "infrared: off (0)", "usb: off (0)",
                     pathLine, "machine-wide path: none", "diagnosis: " + row.diagnosis}));
    EXPECT_TRUE(Harmless(text.out, false));
    std::string back;
    EXPECT_TRUE(Unescape(row.text, true, &back));
    EXPECT_EQ(back, row.stored);

    Outcome kv = RunTdctl("status --format=kv");
    EXPECT_EQ(kv.exitCode, kExitStartBlocked);
    EXPECT_TRUE(Harmless(kv.out, true));
    Keys keys = ParseKv(kv.out);
    EXPECT_EQ(keys, (Keys{{"window", "0"},
                          {"serving", "0"},
                          {"local", "1"},
                          {"modem", "0"},
                          {"network", "0"},
                          {"infrared", "0"},
                          {"usb", "0"},
                          {"user_path_type", "REG_SZ"},
                          {"user_path_length", length},
                          {"user_path", row.kv},
                          {"user_path_exists", "0"},
                          {"machine_path_type", "none"},
                          {"machine_path_length", "0"},
                          {"machine_path", ""},
                          {"machine_path_exists", "0"},
                          {"machine_path_hidden", "0"},
                          {"start_path", row.kv},
                          {"problem", row.problem},
                          {"diagnosis", keys["diagnosis"]},
                          {"exit", "13"}}));
    EXPECT_TRUE(Unescape(keys["user_path"], false, &back));
    EXPECT_EQ(back, row.stored);
    EXPECT_TRUE(Unescape(keys["diagnosis"], false, &back));
    EXPECT_EQ(back, row.diagnosis);

    Outcome json = RunTdctl("status --format=json");
    EXPECT_EQ(json.exitCode, kExitStartBlocked);
    JsonObject object = ParseJson(json.out);
    wchar_t stored[128] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, row.stored.c_str(), -1, stored, 128), 0);
    EXPECT_EQ(JsonText(object, "user_path"), std::wstring(stored));
    EXPECT_EQ(JsonText(object, "start_path"), std::wstring(stored));
    wchar_t diagnosis[256] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, row.diagnosis.c_str(), -1, diagnosis, 256), 0);
    EXPECT_EQ(JsonText(object, "diagnosis"), std::wstring(diagnosis));
    EXPECT_EQ(JsonText(object, "problem"), Wide(row.problem));
    EXPECT_EQ(object.size(), keys.size());
  }
  EXPECT_GE(run, 10);
}

}  // namespace
