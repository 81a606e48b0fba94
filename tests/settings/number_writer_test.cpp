// WriteUserNumber against the real registry, and with refused registry calls: a key that the
// failed call created is taken back, a key that existed and the keys above stay.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "known_names.h"
#include "registry_fixture.h"
#include "settings/settings_store.h"
#include "test_names.h"

namespace settings_test {
namespace {

constexpr const char* kFlatSection = known::kManagerSection;
constexpr const char* kNestedSection = known::kUsbSection;
constexpr const char* kNestedParent = known::kTransportsSection;
constexpr char kRootSection[] = "";  // the per-user root itself
constexpr const char* kName = known::kUsbValue;
constexpr DWORD kWritten = 1;

struct WriteRow {
  const char* name;
  const char* section;
  Stored before;
  LONG code;
  Stored after;
};

// Rows stay one per line, as wide as they need.
// clang-format off
const WriteRow kRows[] = {
    {"new key", kFlatSection, Nothing(), kStoreOk, Value(REG_DWORD, Dword(kWritten))},
    {"new nested key", kNestedSection, Nothing(), kStoreOk, Value(REG_DWORD, Dword(kWritten))},
    {"new value in a key", kFlatSection, KeyOnly(), kStoreOk, Value(REG_DWORD, Dword(kWritten))},
    {"over a number", kFlatSection, Value(REG_DWORD, Dword(0)), kStoreOk, Value(REG_DWORD, Dword(kWritten))},
    {"over a short number", kFlatSection, Value(REG_DWORD, "\x05"), kStoreOk, Value(REG_DWORD, Dword(kWritten))},
    // A value of another type is never replaced.
    {"over a text", kFlatSection, Value(REG_SZ, Terminated("0")), kStoreWrongType, Value(REG_SZ, Terminated("0"))},
    {"over a binary", kNestedSection, Value(REG_BINARY, Dword(0)), kStoreWrongType, Value(REG_BINARY, Dword(0))},
    {"over an expandable text", kFlatSection, Value(REG_EXPAND_SZ, Terminated("0")), kStoreWrongType,
     Value(REG_EXPAND_SZ, Terminated("0"))},
};
// clang-format on

class NumberWriter : public test_support::CleanSettings {};

TEST_F(NumberWriter, Table) {
  for (const WriteRow& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, row.section, kName, row.before);
    RegistryDouble registry;
    EXPECT_EQ(settings::WriteUserNumber(row.section, kName, kWritten), row.code);
    EXPECT_EQ(registry.OpenKeys(), 0);
    EXPECT_EQ(registry.CallsOf(Call::kRemove), 0);
    ExpectStored(row.section, kName, row.after);
  }
}

struct RefusalRow {
  const char* name;
  const char* section;
  Stored before;
  Call refused;
  Stored after;      // of the section written to
  bool parentStays;  // the nested section's parent key exists afterwards
};

// Every refusal ends in -5 with nothing written; only a key that this call created goes again.
TEST_F(NumberWriter, RefusedCalls) {
  const RefusalRow rows[] = {
      {"create refused", kFlatSection, Nothing(), Call::kCreate, Nothing(), false},
      {"create refused, key existed", kFlatSection, KeyOnly(), Call::kCreate, KeyOnly(), false},
      {"type query refused, new key", kFlatSection, Nothing(), Call::kQuery, Nothing(), false},
      {"type query refused, key existed", kFlatSection, KeyOnly(), Call::kQuery, KeyOnly(), false},
      {"write refused, new key", kFlatSection, Nothing(), Call::kSet, Nothing(), false},
      {"write refused, key existed", kFlatSection, KeyOnly(), Call::kSet, KeyOnly(), false},
      {"write refused, number existed", kFlatSection, Value(REG_DWORD, Dword(0)), Call::kSet,
       Value(REG_DWORD, Dword(0)), false},
      {"write refused, new nested key", kNestedSection, Nothing(), Call::kSet, Nothing(), true},
      {"type query refused, new nested key", kNestedSection, Nothing(), Call::kQuery, Nothing(),
       true},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, row.section, kName, row.before);
    RegistryDouble registry;
    registry.Refuse(row.refused, ERROR_ACCESS_DENIED);
    EXPECT_EQ(settings::WriteUserNumber(row.section, kName, kWritten), -5);
    EXPECT_EQ(registry.OpenKeys(), 0);
    ExpectStored(row.section, kName, row.after);
    if (row.parentStays) {
      EXPECT_TRUE(test_support::UserKeyExists(kNestedParent));
    }
    if (row.refused != Call::kCreate) {
      EXPECT_TRUE(test_support::UserKeyExists(kRootSection));
    }
  }
}

}  // namespace
}  // namespace settings_test
