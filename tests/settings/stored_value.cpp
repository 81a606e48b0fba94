#include "stored_value.h"

#include <gtest/gtest.h>

#include "registry_fixture.h"

namespace settings_test {
namespace {

constexpr char kUnrelatedValue[] = "Unrelated";
constexpr DWORD kUnrelatedNumber = 99;
constexpr char kGuardByte = 'G';

}  // namespace

void Prepare(Where where, const char* section, const char* name, const Stored& stored) {
  auto set = where == Where::kUser ? &test_support::SetUserValue : &test_support::SetMachineValue;
  switch (stored.kind) {
    case Stored::kNothing: break;
    case Stored::kKeyOnly:
      set(section, kUnrelatedValue, REG_DWORD, &kUnrelatedNumber, sizeof kUnrelatedNumber);
      break;
    case Stored::kValue: {
      // The registry counts a string's terminator in when the caller seems to have forgotten it
      // (a zero byte right behind the data); a byte other than zero there keeps the data as given.
      std::string guarded = stored.data + kGuardByte;
      set(section, name, stored.type, guarded.data(), static_cast<DWORD>(stored.data.size()));
      break;
    }
  }
}

void ExpectStored(const char* section, const char* name, const Stored& expected) {
  DWORD type = REG_NONE;
  std::string data;
  bool found = test_support::GetUserValue(section, name, &type, &data);
  switch (expected.kind) {
    case Stored::kNothing:
      EXPECT_FALSE(test_support::UserKeyExists(section)) << section << " should not exist";
      break;
    case Stored::kKeyOnly:
      EXPECT_TRUE(test_support::UserKeyExists(section)) << section << " should exist";
      EXPECT_FALSE(found) << name << " should not exist";
      break;
    case Stored::kValue:
      ASSERT_TRUE(found) << section << "\\" << name << " should exist";
      EXPECT_EQ(type, expected.type);
      EXPECT_EQ(data, expected.data);
      break;
  }
}

}  // namespace settings_test
