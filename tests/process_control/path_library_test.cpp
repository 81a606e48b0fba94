// The start's read of the manager's program path as a tool links it: the tdapi_path library
// alone, without the exports, the frame or the rest of the library. The read's rules are tested
// in manager_path_test.cpp; here it has to link on its own and read the registry as the start.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/win32_holders.h"
#include "known_names.h"
#include "manager_path.h"

namespace {

// Only the per-user settings are written here: the machine-wide ones lie in the manager's view,
// which the fixtures of the other tests look after.
void DeleteUserSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, known::kUserTree); }

bool StoreUserPath(const std::string& text) {
  win32::UniqueKey key;
  std::string path = std::string(known::kUserRoot) + known::kCoreSection;
  return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                         key.Receive(), nullptr) == ERROR_SUCCESS &&
         RegSetValueExA(key.Get(), known::kPathValue, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

class PathLibrary : public ::testing::Test {
 protected:
  void SetUp() override { DeleteUserSettings(); }
  void TearDown() override { DeleteUserSettings(); }
};

TEST_F(PathLibrary, ReadsPerUserFirst) {
  wchar_t text[process_control::kPathBufferSize];
  process_control::ManagerPath path = process_control::ReadManagerPath(text);
  EXPECT_EQ(path.decided, process_control::PathSource::kMachine);
  EXPECT_EQ(path.user.code, known::kStoreOk);
  EXPECT_EQ(path.user.found.status, ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(StoreUserPath("C:\\user\\manager.exe"));
  path = process_control::ReadManagerPath(text);
  EXPECT_EQ(path.decided, process_control::PathSource::kUser);
  EXPECT_EQ(path.Deciding().code, known::kStoreOk);
  EXPECT_EQ(path.user.found.type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"C:\\user\\manager.exe");
}

}  // namespace
