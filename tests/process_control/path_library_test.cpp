// The start's read of the manager's program path as a tool links it: the tdapi_path library
// alone, without the exports, the frame or the rest of the library. The read's rules are tested
// in manager_path_test.cpp; here it has to link on its own and read the registry as the start.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/win32_holders.h"
#include "known_names.h"
#include "process_control/manager_path.h"

namespace {

void DeleteSettings() {
  RegDeleteTreeA(HKEY_CURRENT_USER, known::kUserTree);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, known::kMachineTree);
}

bool StorePath(HKEY hive, const char* root, const std::string& text) {
  win32::UniqueKey key;
  std::string path = std::string(root) + known::kCoreSection;
  return RegCreateKeyExA(hive, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                         nullptr) == ERROR_SUCCESS &&
         RegSetValueExA(key.Get(), known::kPathValue, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

class PathLibrary : public ::testing::Test {
 protected:
  void SetUp() override { DeleteSettings(); }
  void TearDown() override { DeleteSettings(); }
};

TEST_F(PathLibrary, ReadsPerUserThenMachineWide) {
  char text[process_control::kPathBufferSize];
  ASSERT_TRUE(StorePath(HKEY_LOCAL_MACHINE, known::kMachineRoot, "C:\\machine\\manager.exe"));
  process_control::ManagerPath path = process_control::ReadManagerPath(text);
  EXPECT_EQ(path.decided, process_control::PathSource::kMachine);
  EXPECT_EQ(path.Deciding().code, known::kStoreOk);
  EXPECT_EQ(path.user.found.status, ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(text, "C:\\machine\\manager.exe");

  ASSERT_TRUE(StorePath(HKEY_CURRENT_USER, known::kUserRoot, "C:\\user\\manager.exe"));
  path = process_control::ReadManagerPath(text);
  EXPECT_EQ(path.decided, process_control::PathSource::kUser);
  EXPECT_EQ(path.Deciding().code, known::kStoreOk);
  EXPECT_EQ(path.user.found.type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, "C:\\user\\manager.exe");
}

}  // namespace
