// tdctl as a whole: its main, given command lines made of its own words, options and values
// and of random texts, over stand-ins of TDAPI.dll's twelve functions that answer as the input
// says (results inside and outside the table, numbers of every kind), a manager window that
// comes and goes, and program paths stored in the registry (of every type, with every byte).
//
// Each command line runs twice. In this process with --quiet, so that the fuzzer sees what it
// reaches; and in a process of its own without it, forked from one that has run nothing (tdctl
// keeps its output's state for its one run), whose exit code must be the same and whose output
// must be what a program can parse: with --format=kv one key=value per line and each key once,
// its stored texts in printable ASCII that decode back to the stored bytes, with --format=json
// one object on one line whose keys come once and whose texts decode back to the characters of
// the code page that they were made from. Usage errors go to stderr alone.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "bounded_call.h"
#include "commands.h"
#include "fuzz_support.h"
#include "manager_names.h"
#include "output.h"
#include "tdapi.h"

int TdctlMain(int argc, char** argv);

namespace {

using fuzz::Finding;
using fuzz::Shown;

// ---- What one input says.

struct Answer {
  TDRESULT result;
  DWORD value;
};

struct Script {
  unsigned codePage = 1252;
  std::vector<std::string> words;
  std::vector<Answer> answers;  // one per call of the library, in turn
  std::vector<bool> windows;    // one per look for the manager's window, in turn
  struct Path {
    bool stored = false;
    DWORD type = REG_SZ;
    std::string data;
  } user, machine;
  std::vector<std::string> files;
  LONG openError = ERROR_SUCCESS;   // the registry refuses to open keys
  LONG queryError = ERROR_SUCCESS;  // or to read values
  bool callsFinish = true;          // a bounded call comes back in time
  bool library = false;             // TDAPI.dll is found loaded, with a version resource
  std::string libraryPath;
  DWORD versionHigh = 0, versionLow = 0;
  std::string text;  // for the output's own rules
};

const char* const kWords[] = {"version",
                              "check",
                              "sync-status",
                              "stop",
                              "start",
                              "restart",
                              "comm",
                              "show",
                              "log",
                              "file-link",
                              "reset-comm",
                              "refresh-conduits",
                              "wait",
                              "status",
                              "help",
                              "STOP",
                              "Comm",
                              "local",
                              "modem",
                              "network",
                              "infrared",
                              "usb",
                              "USB",
                              "on",
                              "off",
                              "ON",
                              "custom",
                              "setup",
                              "running",
                              "serving",
                              "stopped",
                              "idle",
                              "--timeout",
                              "--timeout=1",
                              "--timeout=2000000",
                              "--timeout=2000001",
                              "--timeout=0",
                              "--format",
                              "--format=kv",
                              "--format=json",
                              "--format=text",
                              "--format=KV",
                              "--quiet",
                              "--version",
                              "--help",
                              "-h",
                              "/?",
                              "--r",
                              "--d",
                              "--v",
                              "--l1",
                              "--l2",
                              "--ic",
                              "--c",
                              "--flags",
                              "--flags=0x7F",
                              "--flags=4294967295",
                              "--flags=4294967296",
                              "0",
                              "1",
                              "42",
                              "0x2A",
                              "0X",
                              "0x",
                              "4294967295",
                              "4294967296",
                              "-1",
                              "kv",
                              "json",
                              "text",
                              ""};

std::string Word(fuzz::Input& in) {
  switch (in.Below(6)) {
    case 0: return in.Text(12);
    case 1: return std::string(in.Pick(kWords)) + in.Text(3);
    default: return in.Pick(kWords);
  }
}

// A command line as a user writes one: a command with the arguments it takes (sometimes one too
// many), global options before and after it, words in other cases now and then.
std::string Upper(std::string w) {
  for (char& c : w) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return w;
}

std::string Value(fuzz::Input& in) {
  char text[24];
  const DWORD v = in.Flag() ? in.Below(100) : in.Any<DWORD>();
  std::snprintf(text, sizeof text, in.Flag() ? "%lu" : "0x%lX", static_cast<unsigned long>(v));
  return in.Below(8) == 0 ? std::string(text) + in.Text(2) : std::string(text);
}

std::vector<std::string> CommandLine(fuzz::Input& in) {
  static const char* const kGlobal[] = {
      "--timeout=1",   "--timeout=3",   "--timeout",     "2",       "--format=kv",
      "--format=json", "--format=json", "--format=text", "--quiet", "--version"};
  static const char* const kCommands[] = {"version", "check",     "sync-status", "stop",
                                          "start",   "restart",   "comm",        "show",
                                          "log",     "file-link", "reset-comm",  "refresh-conduits",
                                          "wait",    "status",    "help"};
  static const char* const kTransports[] = {"local", "modem", "network", "infrared", "usb"};
  static const char* const kStates[] = {"running", "serving", "stopped", "idle"};
  static const char* const kLaunch[] = {"--r", "--d", "--v", "--l1", "--l2", "--ic", "--c"};
  std::vector<std::string> w;
  auto global = [&] {
    if (in.Below(3) == 0) w.push_back(in.Pick(kGlobal));
  };
  auto word = [&](const char* name) { w.push_back(in.Below(8) == 0 ? Upper(name) : name); };
  global();
  const std::string command = in.Pick(kCommands);
  word(command.c_str());
  if (command == "comm") {
    if (in.Below(4) != 0) {
      word(in.Pick(kTransports));
      if (in.Flag()) word(in.Flag() ? "on" : "off");
    }
  } else if (command == "show") {
    word(in.Flag() ? "custom" : "setup");
  } else if (command == "log" || command == "file-link") {
    w.push_back(Value(in));
  } else if (command == "wait") {
    word(in.Pick(kStates));
  } else if (command == "start" || command == "restart") {
    const int options = in.Between(0, 3);
    for (int i = 0; i < options; ++i)
      w.push_back(in.Below(5) == 0 ? "--flags=" + Value(in) : in.Pick(kLaunch));
  } else if (command == "help") {
    word(in.Pick(kCommands));
  }
  global();
  if (in.Below(6) == 0) w.push_back(Word(in));
  return w;
}

const TDRESULT kResults[] = {TD_OK,
                             TD_OK,
                             TD_OK,
                             TDERR_NOT_RUNNING,
                             TDERR_BAD_TYPE,
                             TDERR_NOT_CONFIRMED,
                             TDERR_SETTING_WRITE,
                             TDERR_BAD_APP_STATUS,
                             TDERR_STOP_FAILED,
                             TDERR_PATH_READ,
                             TDERR_LAUNCH_FAILED,
                             TDERR_BAD_COMM_STATUS,
                             TDERR_NULL_POINTER,
                             0x12345678u,
                             0xFFFFFFFFu,
                             0x10000000u,
                             0x1000000Bu};

Script::Path StoredPath(fuzz::Input& in, std::vector<std::string>* files) {
  static const DWORD kTypes[] = {REG_SZ,       REG_SZ,    REG_SZ,     REG_EXPAND_SZ,
                                 REG_MULTI_SZ, REG_DWORD, REG_BINARY, REG_NONE};
  Script::Path p;
  p.stored = in.Flag();
  p.type = in.Pick(kTypes);
  static const char* const kPaths[] = {"C:\\sync\\manager.exe",
                                       "\"C:\\sync\\manager.exe\"",
                                       "C:\\sync\\manager.exe -d",
                                       "manager.exe",
                                       "C:\\x.bat",
                                       "\\\\server\\share\\m.exe",
                                       ""};
  p.data = in.Flag() ? in.Text(600) : std::string(in.Pick(kPaths)) + in.Text(4);
  if (in.Below(4) != 0) p.data += '\0';
  if (in.Flag()) files->push_back(p.data.substr(0, p.data.find('\0')));
  return p;
}

Script Decode(const unsigned char* data, size_t size) {
  fuzz::Input in(data, size);
  Script s;
  s.codePage = fuzz::CodePageOf(in);
  shim::SetCodePage(s.codePage);
  if (in.Flag()) {
    s.words = CommandLine(in);
  } else {
    const int words = in.Between(0, 6);
    for (int i = 0; i < words; ++i) s.words.push_back(Word(in));
  }
  const int answers = in.Between(0, 8);
  for (int i = 0; i < answers; ++i)
    s.answers.push_back({in.Pick(kResults), in.Flag() ? in.Any<DWORD>() : in.Below(3)});
  const int looks = in.Between(0, 6);
  for (int i = 0; i < looks; ++i) s.windows.push_back(in.Flag());
  s.user = StoredPath(in, &s.files);
  s.machine = StoredPath(in, &s.files);
  if (in.Below(8) == 0) s.openError = ERROR_ACCESS_DENIED;
  if (in.Below(8) == 0) s.queryError = in.Flag() ? ERROR_ACCESS_DENIED : ERROR_OUTOFMEMORY;
  s.callsFinish = in.Below(8) != 0;
  s.library = in.Flag();
  s.libraryPath = in.Flag() ? "C:\\sync\\TDAPI.dll" : in.Text(300);
  s.versionHigh = in.Any<DWORD>();
  s.versionLow = in.Any<DWORD>();
  s.text = in.Text(80);
  return s;
}

// ---- TDAPI.dll as the script has it answer.

const Script* g_script = nullptr;
size_t g_answered = 0;
size_t g_looked = 0;

// The next answer. Once the script's are spent: under a time limit the last one again (so that a
// wait can run into its bound), else success with 0 (so that every wait ends).
Answer Next() {
  const std::vector<Answer>& answers = g_script->answers;
  if (g_answered < answers.size()) return answers[g_answered++];
  if (tdctl::TimeLimitSeconds() != 0)
    return answers.empty() ? Answer{TDERR_NOT_RUNNING, 0} : answers.back();
  return {TD_OK, 0};
}

HWND FindManager(const char* windowClass) {
  if (std::strcmp(windowClass, manager_names::kManagerWindowClass) != 0) return nullptr;
  // Once the script's looks are spent: under a time limit as the last look found it, else the
  // window comes and goes, so that every wait without a bound ends.
  const std::vector<bool>& looks = g_script->windows;
  bool there;
  if (g_looked < looks.size()) {
    there = looks[g_looked];
  } else if (tdctl::TimeLimitSeconds() != 0) {
    there = !looks.empty() && looks.back();
  } else {
    there = g_looked % 2 == 0;
  }
  ++g_looked;
  return there ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xBEC5)) : nullptr;
}

}  // namespace

extern "C" {

TDRESULT WINAPI TdGetApiVersion(DWORD* version) {
  const Answer a = Next();
  if (a.result == TD_OK) *version = a.value;
  return a.result;
}
TDRESULT WINAPI TdCheckApiStatus() { return Next().result; }
TDRESULT WINAPI TdGetSyncStatus(DWORD* status) {
  const Answer a = Next();
  if (a.result == TD_OK) *status = a.value;
  return a.result;
}
TDRESULT WINAPI TdResetComm() { return Next().result; }
TDRESULT WINAPI TdDisplayCustomDlg() { return Next().result; }
TDRESULT WINAPI TdDisplaySetupDlg() { return Next().result; }
TDRESULT WINAPI TdDisplayLog(DWORD) { return Next().result; }
TDRESULT WINAPI TdDisplayFileLink(DWORD) { return Next().result; }
TDRESULT WINAPI TdRefreshConduitInfo() { return Next().result; }
TDRESULT WINAPI TdGetCommStatus(DWORD, DWORD* status) {
  const Answer a = Next();
  if (a.result == TD_OK) *status = a.value;
  return a.result;
}
TDRESULT WINAPI TdSetCommStatus(DWORD, DWORD) { return Next().result; }
TDRESULT WINAPI TdSetAppStatus(DWORD, DWORD) { return Next().result; }

}  // extern "C"

namespace {

// ---- One run of tdctl's main.

void Prepare(const Script& s) {
  g_script = &s;
  g_answered = 0;
  g_looked = 0;
  shim::SetCodePage(s.codePage);
  shim::SetWindowFinder(&FindManager);
  shim::ClearRegistry();
  const std::string core = std::string(manager_names::kCoreSection);
  if (s.user.stored) {
    shim::StoreValue(HKEY_CURRENT_USER, std::string(manager_names::kUserPrefix) + core,
                     manager_names::kManagerPathValue, s.user.type, s.user.data);
  }
  if (s.machine.stored) {
    shim::StoreValue(HKEY_LOCAL_MACHINE, std::string(manager_names::kMachinePrefix) + core,
                     manager_names::kManagerPathValue, s.machine.type, s.machine.data);
  }
  shim::SetFiles(s.files);
  shim::RefuseRegistry(s.openError, s.queryError);
  shim::SetThreadsFinish(s.callsFinish);
  shim::SetLibrary(s.library, s.libraryPath, s.versionHigh, s.versionLow);
}

int RunMain(std::vector<std::string> words) {
  std::vector<char*> argv;
  std::string name = "tdctl";
  argv.push_back(&name[0]);
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return TdctlMain(static_cast<int>(argv.size()) - 1, argv.data());
}

// tdctl ends itself (a timeout) through the process's end: here, back to the run.
struct Ended {
  UINT code;
};
[[noreturn]] void EndHere(UINT code) { throw Ended{code}; }

// In this process, quiet, its output dropped.
int RunHere(const Script& s) {
  static FILE* nowhere = std::fopen("/dev/null", "w");
  FILE* out = stdout;
  FILE* err = stderr;
  stdout = nowhere;
  stderr = nowhere;
  Prepare(s);
  shim::SetProcessEnding(&EndHere);
  std::vector<std::string> words = s.words;
  words.insert(words.begin(), "--quiet");
  int code;
  try {
    code = RunMain(words);
  } catch (const Ended& ended) {
    code = static_cast<int>(ended.code);
  }
  shim::SetProcessEnding(nullptr);
  std::fflush(nowhere);
  stdout = out;
  stderr = err;
  return code;
}

// ---- The fresh process: a zygote forked before any run, which forks a child for each run.

struct Reply {
  int code = 0;  // the exit code; negative: the child died (minus its signal or status)
  std::string out, err;
};

int g_toZygote = -1, g_fromZygote = -1;
pid_t g_zygote = -1;
int g_replyTo = -1;  // in a child: where its reply goes
char* g_outText = nullptr;
size_t g_outSize = 0;
char* g_errText = nullptr;
size_t g_errSize = 0;

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size != 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size != 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void WriteText(int fd, const char* text, size_t size) {
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  WriteAll(fd, &n, sizeof n);
  WriteAll(fd, text, size);
}

// In the child: the output so far and the exit code, then the end.
[[noreturn]] void ReplyAndEnd(UINT code) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int c = static_cast<int>(code);
  WriteAll(g_replyTo, &c, sizeof c);
  WriteText(g_replyTo, g_outText, g_outSize);
  WriteText(g_replyTo, g_errText, g_errSize);
  _exit(0);
}

[[noreturn]] void RunChild(const std::vector<unsigned char>& input, int replyTo) {
  g_replyTo = replyTo;
  // A run that hangs spins (no wait of the shim ever blocks), so it is bounded by the processor
  // time it takes, not by the clock, which a loaded machine stretches many times over for the
  // slowest seeds. At the bound the child gets SIGXCPU, and shows as a child that died.
  const rlimit cpu = {20, 21};
  setrlimit(RLIMIT_CPU, &cpu);
  stdout = open_memstream(&g_outText, &g_outSize);
  stderr = open_memstream(&g_errText, &g_errSize);
  const Script s = Decode(input.data(), input.size());
  Prepare(s);
  shim::SetProcessEnding(&ReplyAndEnd);
  ReplyAndEnd(static_cast<UINT>(RunMain(s.words)));
}

[[noreturn]] void ZygoteLoop(int requests, int replies) {
  // A child that dies is reported by the zygote; the fuzzer's own handlers stay out of it.
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGALRM, SIGXCPU, SIGTERM, SIGINT})
    signal(sig, SIG_DFL);
  for (;;) {
    std::uint32_t size = 0;
    if (!ReadAll(requests, &size, sizeof size)) _exit(0);
    std::vector<unsigned char> input(size);
    if (size != 0 && !ReadAll(requests, input.data(), size)) _exit(0);
    const pid_t child = fork();
    if (child == 0) RunChild(input, replies);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      const int died = WIFSIGNALED(status) ? -WTERMSIG(status) : -1000 - WEXITSTATUS(status);
      WriteAll(replies, &died, sizeof died);
      WriteText(replies, "", 0);
      WriteText(replies, "", 0);
    }
  }
}

std::string ReadText(int fd) {
  std::uint32_t n = 0;
  if (!ReadAll(fd, &n, sizeof n)) Finding("the fresh process's reply broke off");
  std::string text(n, '\0');
  if (n != 0 && !ReadAll(fd, &text[0], n)) Finding("the fresh process's reply broke off");
  return text;
}

[[noreturn]] void ZygoteGone() {
  int status = 0;
  const pid_t gone = waitpid(g_zygote, &status, WNOHANG);
  Finding("the zygote is gone (%s %d)",
          gone == g_zygote && WIFSIGNALED(status) ? "signal" : "status",
          gone == g_zygote ? (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) : -1);
}

Reply RunFresh(const unsigned char* data, size_t size) {
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  if (!WriteAll(g_toZygote, &n, sizeof n) || !WriteAll(g_toZygote, data, size)) {
    ZygoteGone();
  }
  Reply r;
  if (!ReadAll(g_fromZygote, &r.code, sizeof r.code)) ZygoteGone();
  r.out = ReadText(g_fromZygote);
  r.err = ReadText(g_fromZygote);
  return r;
}

// ---- What a program reads.

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos)
      Finding("output %s does not end its last line", Shown(text).c_str());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::map<std::string, std::string> ParseKv(const std::string& out) {
  std::map<std::string, std::string> keys;
  for (const std::string& line : Lines(out)) {
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    if (eq == std::string::npos || !IsKey(key))
      Finding("kv line %s is no key=value", Shown(line).c_str());
    if (line.find('\r') != std::string::npos)
      Finding("kv line %s holds a carriage return", Shown(line).c_str());
    if (!keys.emplace(key, line.substr(eq + 1)).second) Finding("kv key %s twice", key.c_str());
  }
  return keys;
}

// A strict reader of the one JSON object tdctl prints: keys and texts are strings; values are
// strings (decoded to UTF-16), numbers or true and false.
class Json {
 public:
  explicit Json(const std::string& text) : s_(text) {}

  std::map<std::string, std::u16string> Object() {
    std::map<std::string, std::u16string> members;
    Expect('{');
    if (Peek() == '}') {
      ++at_;
    } else {
      for (;;) {
        const std::u16string key = String();
        Expect(':');
        std::u16string value;
        if (Peek() == '"') {
          value = String();
        } else {
          value = Atom();
        }
        std::string narrow(key.begin(), key.end());
        if (!members.emplace(narrow, value).second) Fail("a key twice");
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        Expect('}');
        break;
      }
    }
    if (at_ != s_.size()) Fail("text after the object");
    return members;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    Finding("json %s: %s at byte %zu", Shown(s_).c_str(), what, at_);
  }
  char Peek() { return at_ < s_.size() ? s_[at_] : '\0'; }
  void Expect(char c) {
    if (Peek() != c) Fail("an unexpected character");
    ++at_;
  }
  std::u16string String() {
    Expect('"');
    std::u16string out;
    for (;;) {
      if (at_ >= s_.size()) Fail("an unterminated string");
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return out;
      if (c < 0x20 || c >= 0x7F) Fail("a raw control or non-ASCII byte in a string");
      if (c != '\\') {
        out += static_cast<char16_t>(c);
        continue;
      }
      const char e = Peek();
      ++at_;
      if (e == '"' || e == '\\' || e == '/') {
        out += static_cast<char16_t>(e);
      } else if (e == 'u') {
        if (at_ + 4 > s_.size()) Fail("a short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
          const char h = s_[at_++];
          v = v * 16 + static_cast<unsigned>(h >= '0' && h <= '9'   ? h - '0'
                                             : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                             : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                                    : (Fail("a bad hex digit"), 0));
        }
        out += static_cast<char16_t>(v);
      } else if (e == 'n' || e == 'r' || e == 't' || e == 'b' || e == 'f') {
        out += static_cast<char16_t>(e == 'n'   ? '\n'
                                     : e == 'r' ? '\r'
                                     : e == 't' ? '\t'
                                     : e == 'b' ? '\b'
                                                : '\f');
      } else {
        Fail("a bad escape");
      }
    }
  }
  std::u16string Atom() {
    const size_t start = at_;
    while (at_ < s_.size() && s_[at_] != ',' && s_[at_] != '}') ++at_;
    const std::string atom = s_.substr(start, at_ - start);
    if (atom == "true" || atom == "false") return std::u16string(atom.begin(), atom.end());
    if (atom.empty() || (atom.size() > 1 && atom[0] == '0')) Fail("a bad value");
    for (char c : atom) {
      if (c < '0' || c > '9') Fail("a bad value");
    }
    return std::u16string(atom.begin(), atom.end());
  }

  const std::string s_;
  size_t at_ = 0;
};

// The characters of the code page that text stands for, as UTF-16.
std::u16string Wide(const std::string& text) {
  if (text.empty()) return u"";
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0);
  std::vector<wchar_t> wide(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  std::u16string out;
  for (wchar_t c : wide) out += static_cast<char16_t>(c);
  return out;
}

// The text a stored path shows: a string type up to its first zero byte; other types none, and
// none when the registry refuses to be read.
std::string PathText(const Script& s, const Script::Path& p) {
  if (s.openError != ERROR_SUCCESS || s.queryError != ERROR_SUCCESS) return "";
  if (!p.stored || !(p.type == REG_SZ || p.type == REG_EXPAND_SZ || p.type == REG_MULTI_SZ)) {
    return "";
  }
  return p.data.substr(0, p.data.find('\0'));
}

// Whether a kv value stands for text: printable ASCII only, and either text as it is (a plain
// value, which never begins with a double quote) or text in double quotes with \\ \" \t \n \r
// and \xHH (two upper-case hex digits) for the bytes that need them.
bool KvStandsFor(const std::string& shown, const std::string& text) {
  for (char c : shown) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  if (shown.empty() || shown[0] != '"') return shown == text;
  if (shown.size() < 2 || shown.back() != '"') return false;
  std::string decoded;
  const size_t end = shown.size() - 1;  // the closing quote
  for (size_t i = 1; i < end; ++i) {
    const char c = shown[i];
    if (c == '"') return false;
    if (c != '\\') {
      decoded += c;
      continue;
    }
    if (++i == end) return false;
    switch (shown[i]) {
      case '\\':
      case '"': decoded += shown[i]; break;
      case 't': decoded += '\t'; break;
      case 'n': decoded += '\n'; break;
      case 'r': decoded += '\r'; break;
      case 'x': {
        if (i + 2 >= end) return false;
        unsigned byte = 0;
        for (int k = 1; k <= 2; ++k) {
          const char h = shown[i + k];
          if (!((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'))) return false;
          byte = byte * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'A' + 10);
        }
        decoded += static_cast<char>(byte);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return decoded == text;
}

bool IsHelpRun(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--help" || w == "-h" || w == "/?" || tdctl::IsWord(w, "help")) return true;
  }
  return false;
}

void CheckOutput(const Script& s, int here, const Reply& fresh) {
  if (fresh.code < 0) Finding("the run in a process of its own died (%d)", fresh.code);
  if (fresh.code != here)
    Finding("exit %d in a process of its own, %d here with --quiet", fresh.code, here);
  static const std::set<int> kExits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 64};
  if (kExits.count(fresh.code) == 0) Finding("exit code %d is none of tdctl's", fresh.code);
  if (fresh.code == 64) {
    if (fresh.err.compare(0, 7, "tdctl: ") != 0)
      Finding("a usage error without its message: %s", Shown(fresh.err).c_str());
    if (!fresh.out.empty() && !IsHelpRun(s.words))
      Finding("a usage error printed %s on stdout", Shown(fresh.out).c_str());
    return;
  }
  if (IsHelpRun(s.words)) return;
  tdctl::Arguments arguments(s.words.begin(), s.words.end());
  tdctl::GlobalOptions options;
  std::string error;
  if (!tdctl::TakeGlobalOptions(&arguments, &options, &error) || options.quiet) {
    if (options.quiet && !fresh.out.empty())
      Finding("--quiet printed %s", Shown(fresh.out).c_str());
    return;
  }
  const bool status = !arguments.empty() && tdctl::IsWord(arguments[0], "status") &&
                      !options.version;
  if (options.format == tdctl::Format::kKv) {
    std::map<std::string, std::string> keys = ParseKv(fresh.out);
    if (keys.count("exit") == 0)
      Finding("kv output without its exit key: %s", Shown(fresh.out).c_str());
    if (std::to_string(fresh.code) != keys["exit"])
      Finding("kv exit %s, the exit code %d", keys["exit"].c_str(), fresh.code);
    if (status && keys.count("user_path") != 0) {
      if (!KvStandsFor(keys["user_path"], PathText(s, s.user)) ||
          !KvStandsFor(keys["machine_path"], PathText(s, s.machine))) {
        Finding("kv paths %s and %s for %s and %s", Shown(keys["user_path"]).c_str(),
                Shown(keys["machine_path"]).c_str(), Shown(PathText(s, s.user)).c_str(),
                Shown(PathText(s, s.machine)).c_str());
      }
    }
    if (keys.count("dll_path") != 0 && !KvStandsFor(keys["dll_path"], s.libraryPath)) {
      Finding("kv dll_path %s for %s", Shown(keys["dll_path"]).c_str(),
              Shown(s.libraryPath).c_str());
    }
  } else if (options.format == tdctl::Format::kJson) {
    const std::vector<std::string> lines = Lines(fresh.out);
    if (lines.size() != 1)
      Finding("json output of %zu lines: %s", lines.size(), Shown(fresh.out).c_str());
    Json json(lines[0]);
    std::map<std::string, std::u16string> members = json.Object();
    const std::string code = std::to_string(fresh.code);
    if (members["exit"] != std::u16string(code.begin(), code.end()))
      Finding("json exit differs from %d", fresh.code);
    if (status && members.count("user_path") != 0) {
      if (members["user_path"] != Wide(PathText(s, s.user)) ||
          members["machine_path"] != Wide(PathText(s, s.machine))) {
        Finding("json paths do not decode to %s and %s", Shown(PathText(s, s.user)).c_str(),
                Shown(PathText(s, s.machine)).c_str());
      }
    }
    if (members.count("dll_path") != 0 && members["dll_path"] != Wide(s.libraryPath)) {
      Finding("json dll_path does not decode to %s", Shown(s.libraryPath).c_str());
    }
  }
}

// The output's own rules, on any text: JSON's text decodes to the code page's characters, and
// a kv value is printable ASCII that decodes to the text's bytes.
void CheckFields(const Script& s) {
  const std::string json = tdctl::Field::Text(s.text).Json();
  Json reader(std::string("{\"k\":") + json + "}");
  if (reader.Object()["k"] != Wide(s.text))
    Finding("JsonString(%s) decodes to other characters", Shown(s.text).c_str());
  const std::string kv = tdctl::Field::Text(s.text).Kv();
  if (!KvStandsFor(kv, s.text))
    Finding("the kv value of %s is %s", Shown(s.text).c_str(), Shown(kv).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int requests[2], replies[2];
  if (pipe(requests) != 0 || pipe(replies) != 0) return 1;
  g_zygote = fork();
  if (g_zygote == 0) {
    close(requests[1]);
    close(replies[0]);
    ZygoteLoop(requests[0], replies[1]);
  }
  close(requests[0]);
  close(replies[1]);
  g_toZygote = requests[1];
  g_fromZygote = replies[0];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const Script s = Decode(data, size);
  if (fuzz::Verbose()) {
    std::fprintf(stderr, "tdctl");
    for (const std::string& w : s.words) std::fprintf(stderr, " %s", Shown(w).c_str());
    std::fprintf(stderr, "\n");
  }
  const int here = RunHere(s);
  CheckFields(s);
  CheckOutput(s, here, RunFresh(data, size));
  return 0;
}
