// ReadUserNumber against the real registry: numbers, numbers stored as text (terminated or not,
// up to the 16 bytes the reader takes), other types, missing keys and values.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "known_names.h"
#include "registry_fixture.h"
#include "settings/settings_store.h"
#include "test_names.h"

namespace settings_test {
namespace {

constexpr const char* kSection = known::kManagerSection;
constexpr const char* kName = known::kModemValue;
constexpr DWORD kSentinel = 0xBDBDBDBD;
constexpr DWORD kFallback = 7;

struct NumberRow {
  const char* name;
  Stored stored;
  bool result;  // false: a null result pointer
  LONG code;
  DWORD number;  // what the result holds afterwards; kSentinel: left alone
};

// Rows stay one per line, as wide as they need.
// clang-format off
const NumberRow kRows[] = {
    {"number", Value(REG_DWORD, Dword(42)), true, kStoreOk, 42},
    {"number 0xFFFFFFFF", Value(REG_DWORD, Dword(0xFFFFFFFF)), true, kStoreOk, 0xFFFFFFFF},
    {"number, null result", Value(REG_DWORD, Dword(42)), false, kStoreNullPointer, kSentinel},
    {"missing key", Nothing(), true, kStoreOk, kFallback},
    {"missing key, null result", Nothing(), false, kStoreNullPointer, kSentinel},
    {"missing value", KeyOnly(), true, kStoreOk, kFallback},
    {"missing value, null result", KeyOnly(), false, kStoreNullPointer, kSentinel},
    // Text that fits the first 4-byte read.
    {"text 42", Value(REG_SZ, Terminated("42")), true, kStoreOk, 42},
    {"text of 3 digits", Value(REG_SZ, Terminated("123")), true, kStoreOk, 123},
    {"empty text", Value(REG_SZ, Terminated("")), true, kStoreOk, 0},
    {"text of 4 digits, unterminated", Value(REG_SZ, "1234"), true, kStoreOk, 1234},
    {"text of 2 digits, unterminated", Value(REG_SZ, "42"), true, kStoreOk, 42},
    {"short text, null result", Value(REG_SZ, Terminated("42")), false, kStoreNullPointer, kSentinel},
    // Text read again into 16 bytes.
    {"text of 4 digits", Value(REG_SZ, Terminated("1234")), true, kStoreOk, 1234},
    {"leading space and minus", Value(REG_SZ, Terminated(" \t -17")), true, kStoreOk, static_cast<DWORD>(-17)},
    {"plus sign", Value(REG_SZ, Terminated("+8000x")), true, kStoreOk, 8000},
    {"no digits", Value(REG_SZ, Terminated("abcdef")), true, kStoreOk, 0},
    {"two signs", Value(REG_SZ, Terminated("--5555")), true, kStoreOk, 0},
    {"stops at a non-digit", Value(REG_SZ, Terminated("12 34 56")), true, kStoreOk, 12},
    {"wraps at 2^32", Value(REG_SZ, Terminated("4294967297")), true, kStoreOk, 1},
    {"smallest 32-bit", Value(REG_SZ, Terminated("-2147483648")), true, kStoreOk, 0x80000000},
    {"15 characters", Value(REG_SZ, Terminated("123456789012345")), true, 0,
     static_cast<DWORD>(123456789012345ULL)},
    {"16 characters unterminated", Value(REG_SZ, "1234567890123456"), true, 0,
     static_cast<DWORD>(1234567890123456ULL)},
    {"15 characters unterminated", Value(REG_SZ, "987654321098765"), true, 0,
     static_cast<DWORD>(987654321098765ULL)},
    {"16 characters", Value(REG_SZ, Terminated("1234567890123456")), true, kStoreFailed, kSentinel},
    {"long text", Value(REG_SZ, Terminated(std::string(100, '1').c_str())), true, kStoreFailed, kSentinel},
    {"long text, null result", Value(REG_SZ, Terminated("1234567890123456")), false, kStoreFailed, kSentinel},
    {"text, null result", Value(REG_SZ, Terminated("1234")), false, kStoreNullPointer, kSentinel},
    // Other types: -3 when they fit 4 bytes, -5 when they do not.
    {"binary of 4 bytes", Value(REG_BINARY, Dword(5)), true, kStoreWrongType, kSentinel},
    {"binary of 4 bytes, null result", Value(REG_BINARY, Dword(5)), false, kStoreWrongType, kSentinel},
    {"binary of 8 bytes", Value(REG_BINARY, std::string(8, '\x01')), true, kStoreFailed, kSentinel},
    {"expandable text of 2 characters", Value(REG_EXPAND_SZ, Terminated("12")), true, kStoreWrongType, kSentinel},
    {"expandable text of 4 characters", Value(REG_EXPAND_SZ, Terminated("1234")), true, kStoreFailed, kSentinel},
    {"big-endian number", Value(REG_DWORD_BIG_ENDIAN, Dword(5)), true, kStoreWrongType, kSentinel},
};
// clang-format on

class NumberReader : public test_support::CleanSettings {};

TEST_F(NumberReader, Table) {
  for (const NumberRow& row : kRows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, kSection, kName, row.stored);
    DWORD number = kSentinel;
    RegistryDouble registry;
    EXPECT_EQ(settings::ReadUserNumber(kSection, kName, row.result ? &number : nullptr, kFallback),
              row.code);
    EXPECT_EQ(number, row.number);
    EXPECT_EQ(registry.OpenKeys(), 0);
  }
}

struct RefusalRow {
  const char* name;
  Stored stored;
  Call call;
  LONG error;
  int nth;
  LONG code;
  DWORD number;
};

TEST_F(NumberReader, RegistryFailures) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const RefusalRow rows[] = {
      {"open denied", Value(REG_DWORD, Dword(1)), Call::kOpen, ERROR_ACCESS_DENIED, 1, kStoreFailed, kSentinel},
      {"query denied", Value(REG_DWORD, Dword(1)), Call::kQuery, ERROR_ACCESS_DENIED, 1, kStoreFailed, kSentinel},
      {"second query of a text denied", Value(REG_SZ, Terminated("1234")), Call::kQuery,
       ERROR_ACCESS_DENIED, 2, kStoreFailed, kSentinel},
      {"query says not found", Value(REG_DWORD, Dword(1)), Call::kQuery, ERROR_FILE_NOT_FOUND, 1, kStoreOk,
       kFallback},
  };
  // clang-format on
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, kSection, kName, row.stored);
    DWORD number = kSentinel;
    RegistryDouble registry;
    registry.Refuse(row.call, row.error, row.nth);
    EXPECT_EQ(settings::ReadUserNumber(kSection, kName, &number, kFallback), row.code);
    EXPECT_EQ(number, row.number);
    EXPECT_EQ(registry.OpenKeys(), 0);
  }
}

struct ReplyRow {
  const char* name;
  int nth;  // the query that gives the reply
  LONG status;
  DWORD type;
  std::string bytes;  // what the query leaves in the reader's buffer
  DWORD reported;     // the size it reports
  DWORD number;
};

// Only the bytes a query reports are converted, whatever else its buffer holds.
TEST_F(NumberReader, ConvertsOnlyTheBytesReceived) {
  const std::string digits16 = "1234567890123456";
  const ReplyRow rows[] = {
      {"2 of 4 bytes", 1, ERROR_SUCCESS, REG_SZ, "1234", 2, 12},
      {"4 of 4 bytes", 1, ERROR_SUCCESS, REG_SZ, "1234", 4, 1234},
      {"3 of 16 bytes", 2, ERROR_SUCCESS, REG_SZ, digits16, 3, 123},
      {"16 of 16 bytes, unterminated", 2, ERROR_SUCCESS, REG_SZ, digits16, 16,
       static_cast<DWORD>(1234567890123456ULL)},
  };
  for (const ReplyRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    // A text longer than 4 bytes makes the reader query twice.
    Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("98765")));
    DWORD number = kSentinel;
    RegistryDouble registry;
    registry.FakeQuery(row.nth, row.status, row.type, row.bytes, row.reported);
    EXPECT_EQ(settings::ReadUserNumber(kSection, kName, &number, kFallback), 0);
    EXPECT_EQ(number, row.number);
    EXPECT_EQ(registry.OpenKeys(), 0);
  }
}

struct RewrittenRow {
  const char* name;
  DWORD type;         // what the second query reports
  std::string bytes;  // and leaves in the reader's buffer
  bool result;        // false: a null result pointer
  LONG code;
  DWORD number;  // kSentinel: left alone
};

// The value is rewritten between the reader's two queries: the first finds a text too long for
// 4 bytes, the second reports whatever was stored meanwhile. Its own type decides.
TEST_F(NumberReader, SecondQueryIsJudgedByTheTypeItReports) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const RewrittenRow rows[] = {
      {"number 5", REG_DWORD, Dword(5), true, kStoreOk, 5},
      {"number 0x3231, digits in its bytes", REG_DWORD, Dword(0x3231), true, kStoreOk, 0x3231},
      {"number, null result", REG_DWORD, Dword(5), false, kStoreNullPointer, kSentinel},
      {"number of 8 bytes", REG_DWORD, std::string("\x05\0\0\0\0\0\0\0", 8), true, -5,
       kSentinel},
      {"text", REG_SZ, Terminated("5"), true, kStoreOk, 5},
      {"binary \"7\"", REG_BINARY, "7", true, kStoreWrongType, kSentinel},
      {"binary \"7\", null result", REG_BINARY, "7", false, kStoreWrongType, kSentinel},
      {"multi-string \"7\"", REG_MULTI_SZ, std::string("7\0\0", 3), true, kStoreWrongType, kSentinel},
      {"expandable \"7\"", REG_EXPAND_SZ, Terminated("7"), true, kStoreWrongType, kSentinel},
  };
  // clang-format on
  for (const RewrittenRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("00000000005")));
    DWORD number = kSentinel;
    RegistryDouble registry;
    registry.FakeQuery(2, ERROR_SUCCESS, row.type, row.bytes, static_cast<DWORD>(row.bytes.size()));
    EXPECT_EQ(settings::ReadUserNumber(kSection, kName, row.result ? &number : nullptr, kFallback),
              row.code);
    EXPECT_EQ(number, row.number);
    EXPECT_EQ(registry.OpenKeys(), 0);
  }
}

}  // namespace
}  // namespace settings_test
