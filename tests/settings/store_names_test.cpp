// The names every primitive checks before it touches the registry: the section first, then the
// value name, each 1 to 260 bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_fixture.h"
#include "settings/settings_store.h"
#include "test_names.h"

namespace settings_test {
namespace {

// 260 bytes in components the registry itself accepts (a key name is at most 255 characters).
const std::string kSection260 = std::string(129, 's') + "\\" + std::string(130, 't');
const std::string kSection261 = kSection260 + "u";
const std::string kValue260(260, 'v');
const std::string kValue261(261, 'v');
constexpr DWORD kNumber = 5;

// One primitive, run on names whose key and value it finds stored (or, for the writer, stores).
struct Primitive {
  const char* name;
  // Prepares what the primitive should find if asked to, runs it, and fails the test unless a
  // successful run delivered the stored value.
  LONG (*run)(const char* section, const char* value, bool prepare);
};

LONG RunReadUserString(const char* section, const char* value, bool prepare) {
  if (prepare) test_support::SetUserValue(section, value, REG_SZ, "found", 6);
  char buffer[16] = {};
  DWORD size = sizeof buffer;
  LONG code = settings::ReadUserString(section, value, buffer, &size, "fallback");
  if (code == 0) {
    EXPECT_STREQ(buffer, "found");
  }
  return code;
}

LONG RunReadMachineString(const char* section, const char* value, bool prepare) {
  if (prepare) test_support::SetMachineValue(section, value, REG_SZ, "found", 6);
  char buffer[16] = {};
  DWORD size = sizeof buffer;
  LONG code = settings::ReadMachineString(section, value, buffer, &size, "fallback");
  if (code == 0) {
    EXPECT_STREQ(buffer, "found");
  }
  return code;
}

LONG RunReadUserNumber(const char* section, const char* value, bool prepare) {
  if (prepare) test_support::SetUserValue(section, value, REG_DWORD, &kNumber, sizeof kNumber);
  DWORD number = 0;
  LONG code = settings::ReadUserNumber(section, value, &number, 1);
  if (code == 0) {
    EXPECT_EQ(number, kNumber);
  }
  return code;
}

LONG RunWriteUserNumber(const char* section, const char* value, bool) {
  LONG code = settings::WriteUserNumber(section, value, kNumber);
  if (code == 0) {
    DWORD type = REG_NONE;
    std::string data;
    EXPECT_TRUE(test_support::GetUserValue(section, value, &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(&kNumber), sizeof kNumber));
  }
  return code;
}

const Primitive kPrimitives[] = {
    {"ReadUserString", &RunReadUserString},
    {"ReadMachineString", &RunReadMachineString},
    {"ReadUserNumber", &RunReadUserNumber},
    {"WriteUserNumber", &RunWriteUserNumber},
};

// The names are accepted and the registry decides; it may refuse a key path that long (the ANSI
// registry calls under Wine take at most 260 characters of path).
constexpr LONG kUpToTheRegistry = 1;

struct NameRow {
  const char* name;
  const char* section;
  const char* value;
  LONG code;  // or kUpToTheRegistry
};

class StoreNames : public test_support::CleanSettings {};

TEST_F(StoreNames, Table) {
  const NameRow rows[] = {
      {"null section", nullptr, "Local", kStoreBadSection},
      {"empty section", "", "Local", kStoreBadSection},
      {"section of 261", kSection261.c_str(), "Local", kStoreBadSection},
      {"null value name", "Core", nullptr, kStoreBadValueName},
      {"empty value name", "Core", "", kStoreBadValueName},
      {"value name of 261", "Core", kValue261.c_str(), kStoreBadValueName},
      {"both bad: the section is reported", "", "", kStoreBadSection},
      {"both too long", kSection261.c_str(), kValue261.c_str(), kStoreBadSection},
      {"section of 1", "C", "Local", kStoreOk},
      {"section of 260", kSection260.c_str(), "Local", kUpToTheRegistry},
      {"value name of 1", "Core", "L", kStoreOk},
      {"value name of 260", "Core", kValue260.c_str(), kStoreOk},
      {"both of 260", kSection260.c_str(), kValue260.c_str(), kUpToTheRegistry},
  };
  for (const Primitive& primitive : kPrimitives) {
    for (const NameRow& row : rows) {
      SCOPED_TRACE(std::string(primitive.name) + ": " + row.name);
      test_support::DeleteManagerSettings();
      bool good = row.code == 0 || row.code == kUpToTheRegistry;
      RegistryDouble registry;
      LONG code = primitive.run(row.section, row.value, row.code == 0);
      if (row.code == kUpToTheRegistry) {
        EXPECT_TRUE(code == 0 || code == -5) << code;
      } else {
        EXPECT_EQ(code, row.code);
      }
      // A bad name is refused before the registry is touched.
      if (good) EXPECT_GT(registry.Calls(), 0);
      else EXPECT_EQ(registry.Calls(), 0);
      EXPECT_EQ(registry.OpenKeys(), 0);
    }
  }
}

// A section name that is not terminated within 261 bytes is refused without reading further.
TEST_F(StoreNames, LongNamesAreNotReadToTheirEnd) {
  // The page after the name is made inaccessible: reading past byte 261 faults.
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const DWORD page = system.dwPageSize;
  char* block = static_cast<char*>(
      VirtualAlloc(nullptr, page * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
  char* name = block + page - 261;
  memset(name, 'n', 261);

  DWORD number = 0;
  EXPECT_EQ(settings::ReadUserNumber(name, "Local", &number, 0), kStoreBadSection);
  EXPECT_EQ(settings::ReadUserNumber("Core", name, &number, 0), -6);
  EXPECT_EQ(settings::WriteUserNumber(name, "Local", 1), -7);
  EXPECT_EQ(settings::WriteUserNumber("Core", name, 1), -6);
  char buffer[8];
  DWORD size = sizeof buffer;
  EXPECT_EQ(settings::ReadUserString(name, "Path", buffer, &size, ""), -7);
  EXPECT_EQ(settings::ReadMachineString("Core", name, buffer, &size, ""), -6);
  VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace settings_test
