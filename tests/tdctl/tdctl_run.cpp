#include "child_processes.h"
#include "tdctl_run.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "known_names.h"
#include "module_path.h"

namespace tdctl_test {
namespace {

constexpr DWORD kRunTimeoutMs = 150000;  // longer than the library's own start wait

// How long an ended process ran, from its own creation and exit times: a run collected after
// others still tells how long it took.
DWORD RunMilliseconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    ADD_FAILURE() << "no times of the tdctl process: error " << GetLastError();
    return 0;
  }
  ULARGE_INTEGER from = {{created.dwLowDateTime, created.dwHighDateTime}};
  ULARGE_INTEGER to = {{exited.dwLowDateTime, exited.dwHighDateTime}};
  // A difference of 25,000,000 units gives 2500 ms.
  return static_cast<DWORD>((to.QuadPart - from.QuadPart) / 10000);  // 100 ns units
}

HANDLE CreateCapture(const std::string& path) {
  // TRUE makes the handle inheritable; without it the child could not write to the file.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string TdctlCommandLine(const std::string& arguments) {
  std::string commandLine = "\"" + test_support::BinPath("tdctl.exe") + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  return commandLine;
}

TdctlRun::TdctlRun(const std::string& arguments)
    : arguments_(arguments),
      outPath_(test_support::TempFilePath("tdctl-out")),
      errPath_(test_support::TempFilePath("tdctl-err")) {
  out_ = CreateCapture(outPath_);
  err_ = CreateCapture(errPath_);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // Reading from NUL reports end of file at once, so tdctl cannot block on input.
  in_ = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(out_, INVALID_HANDLE_VALUE);
  EXPECT_NE(err_, INVALID_HANDLE_VALUE);

  std::string program = test_support::BinPath("tdctl.exe");
  std::string commandLine = TdctlCommandLine(arguments);
  test_support::ChildStart how;
  how.inheritHandles = true;
  how.in = in_;
  how.out = out_;
  how.err = err_;
  if (!test_support::StartChild(program, commandLine, how, &process_)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
  }
}

TdctlRun::~TdctlRun() {
  if (!finished_) Finish();
}

Outcome TdctlRun::Finish() {
  Outcome outcome;
  finished_ = true;
  if (process_.Process() != nullptr) {
    if (WaitForSingleObject(process_.Process(), kRunTimeoutMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "tdctl " << arguments_ << " did not end";
      TerminateProcess(process_.Process(), 1);
      // TerminateProcess only begins the ending, so this waits until the process is gone and its
      // exit time and code are final.
      WaitForSingleObject(process_.Process(), INFINITE);
    }
    // Times and exit code are read through the process handle, so both come before Reset(). If the
    // start failed, this block is skipped and the outcome keeps its initial exit code.
    outcome.elapsedMs = RunMilliseconds(process_.Process());
    GetExitCodeProcess(process_.Process(), &outcome.exitCode);
    process_.Reset();
  }
  // Closed before the files are deleted: they were opened without delete sharing, so DeleteFileA
  // would fail while these handles are open.
  for (HANDLE* handle : {&in_, &out_, &err_}) {
    if (*handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
    *handle = INVALID_HANDLE_VALUE;
  }
  outcome.out = test_support::ReadLines(outPath_);
  outcome.err = test_support::ReadLines(errPath_);
  DeleteFileA(outPath_.c_str());
  DeleteFileA(errPath_.c_str());
  return outcome;
}

Outcome RunTdctl(const std::string& arguments) { return TdctlRun(arguments).Finish(); }

int TdctlProcessCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no process snapshot: error " << GetLastError();
    // Differs from a count of 0, so a failed snapshot is not taken to mean that no tdctl is left.
    return -1;
  }
  int count = 0;
  PROCESSENTRY32 entry = {};
  // Process32First fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, "tdctl.exe") == 0) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

bool RowStandins::Start(const std::vector<std::string>& options, const Lines& expectedMessages) {
  const std::string quit = test_support::RequestLine(known::kQuit);
  const std::string menu = test_support::MenuLine(0);
  const std::string menuPrefix = menu.substr(0, menu.find(' ', menu.find(' ') + 1) + 1);
  bool changes = !options.empty();
  for (const std::string& line : expectedMessages) {
    changes = changes || line == quit || line.compare(0, menuPrefix.size(), menuPrefix) == 0;
  }
  // One manager window at a time: the other stand-in goes first.
  own_.reset();
  if (changes) {
    shared_.reset();
    own_.reset(new test_support::Standin(options));
    current_ = own_.get();
  } else {
    if (shared_ == nullptr || !shared_->Running()) shared_.reset(new test_support::Standin());
    current_ = shared_.get();
  }
  before_ = current_->Messages().size();
  if (!current_->Running()) ADD_FAILURE() << "the stand-in did not start";
  return current_->Running();
}

Lines RowStandins::Messages() const {
  if (current_ == nullptr) return Lines();
  Lines messages = current_->Messages();
  messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(
                                                          std::min(before_, messages.size())));
  return messages;
}

void Tdctl::SetUp() {
  ManagerFixture::SetUp();
  // Stand-in settings from a developer's own environment would change what a test sees.
  for (const char* name :
       {"CHECK_REPLY", "QUIT", "QUIT_DELAY", "WINDOW_DELAY", "SYNC_REPLY", "REFRESH_REPLY", "MENU",
        "RECORD", "QUIET", "HANG", "REPLY_DELAY", "BUSY_REPLY", "BROADCAST_BEFORE_WINDOW"}) {
    environment_.Unset(std::string("TDSTANDIN_") + name);
  }
}

}  // namespace tdctl_test
