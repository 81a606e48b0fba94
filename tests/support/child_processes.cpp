#include "child_processes.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include "common/win32_holders.h"

namespace test_support {

bool StartChild(const std::string& program, const std::string& commandLine, const ChildStart& how,
                win32::UniqueProcessInformation* process) {
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (how.out != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = how.in;
    startup.hStdOutput = how.out;
    startup.hStdError = how.err;
  }
  // Wine now and then refuses a start with ERROR_INTERNAL_ERROR on a busy host (seen once in
  // a 64-bit suite, before the test could begin); that refusal alone is tried again, a few
  // times. Any other refusal fails at once, and the caller reads its code from GetLastError.
  PROCESS_INFORMATION created = {};
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt != 0) Sleep(200);
    started = CreateProcessA(program.c_str(), writable.data(), nullptr, nullptr,
                             how.inheritHandles ? TRUE : FALSE, how.creationFlags, nullptr,
                             how.directory, &startup, &created);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) return false;
  *process->Receive() = created;
  return true;
}

namespace {

// The ids of the processes of a snapshot that run exeName (null: any), and whose parent is
// parent unless that is 0.
std::vector<DWORD> SnapshotIds(const char* exeName, DWORD parent) {
  std::vector<DWORD> ids;
  win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) {
    ADD_FAILURE() << "no process snapshot: error " << GetLastError();
    return ids;
  }
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more;
       more = Process32Next(snapshot.Get(), &entry)) {
    if (parent != 0 && entry.th32ParentProcessID != parent) continue;
    if (exeName == nullptr || lstrcmpiA(entry.szExeFile, exeName) == 0) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  return ids;
}

}  // namespace

std::vector<DWORD> ChildProcessIds(const char* exeName) {
  return SnapshotIds(exeName, GetCurrentProcessId());
}

std::vector<DWORD> ProcessIdsOf(const char* exeName) { return SnapshotIds(exeName, 0); }

bool EndProcessById(DWORD pid, DWORD ms) {
  win32::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process) return true;  // ended meanwhile
  TerminateProcess(process.Get(), 1);
  return WaitForSingleObject(process.Get(), ms) == WAIT_OBJECT_0;
}

}  // namespace test_support
