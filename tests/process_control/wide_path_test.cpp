// A program path is read as the registry keeps it, as wide text: a manager installed under a
// folder whose name the ANSI code page cannot hold starts like any other, and process creation,
// not the read, sets the longest path that starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_processes.h"
#include "common/win32_holders.h"
#include "known_names.h"
#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using Lines = std::vector<std::string>;

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A copy of the stand-in in folders of its own under the temp directory, made by the test and
// removed with the object.
class StandinCopy {
 public:
  // folders: the names of the folders, each inside the one before.
  explicit StandinCopy(const std::vector<std::wstring>& folders) {
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    EXPECT_GT(n, 0u);
    std::wstring path(temp, n);
    for (const std::wstring& folder : folders) {
      path += folder;
      EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
          << GetLastError();
      made_.push_back(path);
      path += L"\\";
    }
    program_ = path + Widened(test_support::kStandinExe);
    EXPECT_TRUE(CopyFileW(Widened(test_support::StandinPath()).c_str(), program_.c_str(), FALSE))
        << GetLastError();
  }
  ~StandinCopy() {
    DeleteFileW(program_.c_str());
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
      RemoveDirectoryW(folder->c_str());
    }
  }
  StandinCopy(const StandinCopy&) = delete;
  StandinCopy& operator=(const StandinCopy&) = delete;

  const std::wstring& Program() const { return program_; }

 private:
  std::vector<std::wstring> made_;
  std::wstring program_;
};

// Stores the path as wide text, as an installer that writes it with the wide call does.
void StoreWidePath(HKEY hive, const char* root, REGSAM view, const std::wstring& path) {
  win32::UniqueKey key;
  const std::string name = std::string(root) + known::kCoreSection;
  ASSERT_EQ(RegCreateKeyExA(hive, name.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                            key.Receive(), nullptr),
            ERROR_SUCCESS);
  const std::wstring value = Widened(known::kPathValue);
  ASSERT_EQ(RegSetValueExW(key.Get(), value.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// The stand-ins this process's library started run the copy: its own directory differs.
size_t RunningCopies() { return test_support::ChildProcessIds(test_support::kStandinExe).size(); }

class WidePath : public LaunchFixture {};

TEST_F(WidePath, ProgramUnderAFolderTheCodePageCannotHoldStarts) {
  struct Row {
    const char* what;
    std::wstring folder;
    bool machineWide;
  };
  const Row rows[] = {
      {"per user, CJK folder", L"tdapi-\u6F22\u5B57", false},
      {"machine-wide, CJK folder", L"tdapi-\u6F22\u5B57", true},
      {"per user, Polish folder", L"tdapi-\u0141ukasz", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    test_support::DeleteManagerSettings();
    StandinCopy copy({row.folder});
    if (row.machineWide) {
      StoreWidePath(HKEY_LOCAL_MACHINE, known::kMachineRoot, known::kMachineView, copy.Program());
    } else {
      StoreWidePath(HKEY_CURRENT_USER, known::kUserRoot, 0, copy.Program());
    }
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, TD_LAUNCH_V), TD_OK);
    EXPECT_EQ(LaunchedCommandLines(), Lines{" -v"});
    EXPECT_EQ(RunningCopies(), 1u);
    EndLaunches();
  }
}

// Process creation refuses a program path of MAX_PATH characters or more, however the path is
// read: a start of one ends at once in TDERR_LAUNCH_FAILED, one character less starts.
TEST_F(WidePath, LongestProgramPathThatStarts) {
  wchar_t temp[MAX_PATH];
  const size_t base = GetTempPathW(MAX_PATH, temp) + Widened(test_support::kStandinExe).size();
  for (size_t length : {size_t{MAX_PATH - 1}, size_t{MAX_PATH}, size_t{300}}) {
    SCOPED_TRACE(length);
    EndLaunches();
    test_support::DeleteManagerSettings();
    // Two folders, the first of 100 characters, the second filling the path up to its length.
    const size_t second = length - base - 100 - 2;
    StandinCopy copy({L"tdapi-" + std::wstring(94, L'p'), std::wstring(second, L'q')});
    ASSERT_EQ(copy.Program().size(), length);
    StoreWidePath(HKEY_CURRENT_USER, known::kUserRoot, 0, copy.Program());
    const TDRESULT result = TdSetAppStatus(TD_APP_START, 0);
    EXPECT_EQ(result, length < MAX_PATH ? TD_OK : TDERR_LAUNCH_FAILED);
    EXPECT_EQ(LaunchRecord().empty(), length >= MAX_PATH);
    EndLaunches();
  }
}

}  // namespace
}  // namespace process_control_test
