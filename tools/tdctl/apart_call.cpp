#include "apart_call.h"

#include <process.h>

#include <cstring>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "result_codes.h"
#include "value_argument.h"

namespace tdctl {
namespace {

// The copy's command line: tdctl.exe --set-app-status-apart REQUEST FLAGS PARENT. Not listed in
// the usage: it is tdctl's own, not a command for people.
constexpr char kApartOption[] = "--set-app-status-apart";
constexpr int kApartArgumentCount = 5;  // the program, the option and its three numbers
// The copy's exit code when the tdctl that started it has gone.
constexpr UINT kCallerGone = kExitTimeout;

// The copy ends when the tdctl that waits for it has gone (ended at its time-out, or by its
// caller), so that the call ends with it, as it would inside that tdctl.
unsigned __stdcall EndWithTheCaller(void* caller) {
  WaitForSingleObject(static_cast<HANDLE>(caller), INFINITE);
  TerminateProcess(GetCurrentProcess(), kCallerGone);
  return 0;
}

bool OwnProgram(std::wstring* path) {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return false;
    if (n < name.size()) {
      path->assign(name.data(), n);
      return true;
    }
    if (name.size() >= 32768) return false;
    name.resize(name.size() * 2);
  }
}

// The attribute list that lets the copy inherit the listed handles and no other.
class InheritOnly {
 public:
  InheritOnly(HANDLE* handles, size_t count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    block_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(block_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    initialised_ = true;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  count * sizeof(HANDLE), nullptr, nullptr)) {
      list_ = list;
    }
  }
  ~InheritOnly() {
    if (initialised_) {
      DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(block_.data()));
    }
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;

  // Null when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

 private:
  std::vector<char> block_;
  bool initialised_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

bool RunApartCall(int argc, char** argv, int* exitCode) {
  if (argc != kApartArgumentCount || strcmp(argv[1], kApartOption) != 0) return false;
  DWORD request = 0;
  DWORD flags = 0;
  DWORD caller = 0;
  if (!ParseValue32(argv[2], &request) || !ParseValue32(argv[3], &flags) ||
      !ParseValue32(argv[4], &caller)) {
    return false;
  }
  HANDLE callerProcess = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(caller));
  // The manager inherits this process's inheritable handles: the handle on the caller is not
  // for it.
  SetHandleInformation(callerProcess, HANDLE_FLAG_INHERIT, 0);
  uintptr_t watch = _beginthreadex(nullptr, 0, EndWithTheCaller, callerProcess, 0, nullptr);
  if (watch != 0) CloseHandle(reinterpret_cast<HANDLE>(watch));
  *exitCode = static_cast<int>(TdSetAppStatus(request, flags));
  return true;
}

bool ApartCall::Start(DWORD request, DWORD flags) {
  std::wstring program;
  if (!OwnProgram(&program)) return false;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  win32::UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                      0, nullptr));
  win32::UniqueHandle self;
  if (!nul || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                               self.Receive(), SYNCHRONIZE, TRUE, 0)) {
    return false;
  }
  HANDLE handles[] = {nul.Get(), self.Get()};
  InheritOnly only(handles, sizeof handles / sizeof handles[0]);
  if (only.List() == nullptr) return false;

  // Handle values fit in 32 bits in 64-bit processes too, so that they can be passed on.
  DWORD selfValue = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(self.Get()));
  std::wstring commandLine = L"\"" + program + L"\" " +
                             AnsiToWide(std::string(kApartOption) + " " + Hex32(request) + " " +
                                        Hex32(flags) + " " + Hex32(selfValue));
  std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
  writable.push_back(L'\0');
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.Get();
  startup.StartupInfo.hStdOutput = nul.Get();
  startup.StartupInfo.hStdError = nul.Get();
  startup.lpAttributeList = only.List();
  // A tdctl without a console gives its copy none either, as the manager it starts would have
  // had from tdctl itself.
  DWORD creation = EXTENDED_STARTUPINFO_PRESENT;
  if (GetConsoleWindow() == nullptr) creation |= DETACHED_PROCESS;
  return CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, TRUE, creation, nullptr,
                        nullptr, &startup.StartupInfo, process_.Receive()) != FALSE;
}

TDRESULT ApartCall::Wait() {
  WaitForSingleObject(process_.Process(), INFINITE);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process_.Process(), &exitCode)) exitCode = TDERR_LAUNCH_FAILED;
  // Only a result of TdSetAppStatus is passed on; a copy that was ended from outside did not
  // start the manager as far as anyone can tell.
  if (FindResultCode(exitCode) == nullptr) exitCode = TDERR_LAUNCH_FAILED;
  return exitCode;
}

}  // namespace tdctl
