#include "standin.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "child_processes.h"
#include "known_names.h"
#include "module_path.h"

namespace test_support {
namespace {

// The manager's window class as the tests know it, written here on its own so that a wrong
// class in the library's constants shows as a stand-in whose window is never found.
using known::kManagerClass;
constexpr char kMessagePrefix[] = "msg ";
constexpr char kReadyLine[] = "ready";
// Bounds for a busy host: a wait ends as soon as the stand-in is up or gone.
constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kEndTimeoutMs = 60000;
constexpr DWORD kPollMs = 10;

// One argument quoted for the C run-time's command-line parser: backslashes are literal except
// before a quote.
std::string QuoteArgument(const std::string& arg) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Doubles the backslashes before a quote and adds one to escape the quote itself: a\"b has one
    // backslash there and gets three.
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string Hex(unsigned long long value) {
  char text[32];
  snprintf(text, sizeof text, "0x%llX", value);
  return text;
}

// Windows of the manager's class owned by processes other than this one, and this process's.
void ManagerWindows(std::vector<HWND>* foreign, std::vector<HWND>* own) {
  HWND window = nullptr;
  // Each search resumes behind the window found last; the null parent limits it to top-level
  // windows.
  while ((window = FindWindowExA(nullptr, window, kManagerClass, nullptr)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    (pid == GetCurrentProcessId() ? own : foreign)->push_back(window);
  }
}

}  // namespace

std::string StandinPath() { return BinPath("standin_manager.exe"); }

Standin::Standin(const std::vector<std::string>& options, bool waitForWindow)
    : recordPath_(TempFilePath("standin")) {
  std::string commandLine = QuoteArgument(StandinPath());
  for (const std::string& option : options) commandLine += " " + QuoteArgument(option);
  commandLine += " " + QuoteArgument("--record=" + recordPath_) + " --quiet";

  if (!StartChild(StandinPath(), commandLine, ChildStart(), &process_)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
    return;
  }
  if (waitForWindow && !WaitForWindow(kStartTimeoutMs)) {
    ADD_FAILURE() << "the stand-in's window did not appear: " << commandLine;
  }
}

Standin::~Standin() {
  // After a failed start there is no process to end, but the record path is still cleaned up.
  if (process_.Process() != nullptr) End();
  DeleteFileA(recordPath_.c_str());
}

void Standin::End() {
  if (!Running()) return;
  TerminateProcess(process_.Process(), 1);
  // TerminateProcess only starts the ending, so the wait is what guarantees that the process has
  // gone when End returns.
  if (WaitForSingleObject(process_.Process(), kEndTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the stand-in did not end within " << kEndTimeoutMs << " ms";
  }
}

bool Standin::Running() const {
  return process_.Process() != nullptr &&
         WaitForSingleObject(process_.Process(), 0) == WAIT_TIMEOUT;
}

bool Standin::WaitForExit(DWORD ms) {
  return process_.Process() != nullptr &&
         WaitForSingleObject(process_.Process(), ms) == WAIT_OBJECT_0;
}

bool Standin::WaitForWindow(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (Window() != nullptr) {
      for (const std::string& line : Record()) {
        if (line == kReadyLine) return true;
      }
    }
    // Checked after the look, so even ms = 0 looks once. The unsigned difference stays right when
    // the tick count wraps around to 0.
    if (!Running() || GetTickCount() - start >= ms) return false;
    Sleep(kPollMs);
  }
}

HWND Standin::Window() const {
  if (process_.Process() == nullptr) return nullptr;
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, kManagerClass, nullptr)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == process_.ProcessId()) return window;
  }
  return nullptr;
}

DWORD Standin::ProcessId() const { return process_.ProcessId(); }

std::vector<std::string> Standin::Record() const { return ReadLines(recordPath_); }

std::vector<std::string> Standin::Messages() const {
  std::vector<std::string> messages;
  for (const std::string& line : Record()) {
    // sizeof counts the terminating null, so 4 characters are compared; a shorter line does not
    // match.
    if (line.compare(0, sizeof kMessagePrefix - 1, kMessagePrefix) == 0) messages.push_back(line);
  }
  return messages;
}

std::string MessageLine(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_COMMAND with 5 and 0 gives "msg 0x111 0x5 0x0". The cast of lParam keeps a negative value
  // at pointer width: in a 32-bit program -1 becomes 0xFFFFFFFF, not sixteen digits.
  return kMessagePrefix + Hex(message) + " " + Hex(wParam) + " " +
         Hex(static_cast<ULONG_PTR>(lParam));
}

std::string RequestLine(WPARAM request, LPARAM lParam) {
  return MessageLine(known::kRequestMessage, request, lParam);
}

std::string MenuLine(WPARAM command) { return MessageLine(WM_COMMAND, command, 0); }

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // Shared for writing: the stand-in keeps its record open while it runs.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) text.append(chunk, got);
  CloseHandle(file);
  return SplitLines(text);
}

// Empty lines in the middle are kept, but a final line end adds none: "a\r\n\nb\n" gives "a", ""
// and "b". Text after the last line end counts as a line, so a record read in mid-write can end in
// a partial one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

std::string TempFilePath(const char* stem) {
  static LONG counter = 0;
  char directory[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof directory, directory);
  // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; either
  // way the current directory serves instead.
  std::string base = (n == 0 || n > MAX_PATH) ? std::string(".\\") : std::string(directory, n);
  for (;;) {
    char name[96];
    snprintf(name, sizeof name, "%s-%lu-%ld-%lu.txt", stem, GetCurrentProcessId(),
             InterlockedIncrement(&counter), GetTickCount());
    std::string path = base + name;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  }
}

void EndStrayManagers() {
  DWORD start = GetTickCount();
  for (;;) {
    std::vector<HWND> foreign, own;
    ManagerWindows(&foreign, &own);
    for (HWND window : own) {
      // Windows lets only the owning thread destroy a window. Own windows of other threads are
      // left alone and do not keep the loop going.
      if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DestroyWindow(window);
    }
    if (foreign.empty()) return;
    if (GetTickCount() - start >= kEndTimeoutMs) {
      ADD_FAILURE() << foreign.size() << " manager window(s) stayed after their process was ended";
      return;
    }
    // The next round searches again from the start, so a manager that appears meanwhile is ended
    // as well.
    for (HWND window : foreign) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      EndProcessById(pid, kEndTimeoutMs);
    }
    Sleep(kPollMs);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Names are compared by case in Remember, but Windows ignores case. If one variable was saved
  // under two spellings, going backwards puts its oldest value back last.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    SetEnvironmentVariableA(it->name.c_str(), it->existed ? it->value.c_str() : nullptr);
  }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Remember(name);
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void ScopedEnvironment::Unset(const std::string& name) {
  Remember(name);
  SetEnvironmentVariableA(name.c_str(), nullptr);
}

void ScopedEnvironment::Remember(const std::string& name) {
  for (const Saved& saved : saved_) {
    // Only the first change of a name saves its value; a later one would save what the test itself
    // had set.
    if (saved.name == name) return;
  }
  Saved saved{name, false, std::string()};
  DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (n != 0) {
    std::vector<char> value(n);
    DWORD got = GetEnvironmentVariableA(name.c_str(), value.data(), n);
    // n counts the terminating null and got does not: a variable that exists but is empty gives n
    // = 1 and got = 0, and is restored as empty, not removed.
    if (got < n) {
      saved.existed = true;
      saved.value.assign(value.data(), got);
    }
  }
  saved_.push_back(saved);
}

}  // namespace test_support
