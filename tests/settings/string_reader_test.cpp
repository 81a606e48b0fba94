// ReadUserString and ReadMachineString against the real registry: every row runs under both roots,
// into a buffer pre-filled with a sentinel byte so that a write past the size handed in shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "known_names.h"
#include "registry_fixture.h"
#include "seam_checks.h"
#include "settings/settings_store.h"
#include "test_names.h"

namespace settings_test {
namespace {

constexpr const char* kSection = known::kCoreSection;
constexpr const char* kName = known::kPathValue;
constexpr char kSentinel = static_cast<char>(0xBD);
constexpr size_t kBufferBytes = 64;
constexpr DWORD kAnySize = 0xFFFFFFFF;   // the size afterwards carries no meaning
constexpr DWORD kHugeSize = 0x80000000;  // negative as a signed size

struct StringRow {
  const char* name;
  Stored stored;
  bool buffer;  // false: a null buffer
  bool size;    // false: a null size pointer
  DWORD sizeIn;
  const char* fallback;
  LONG code;
  DWORD sizeOut;     // kAnySize: not examined
  const char* text;  // what the buffer holds afterwards, zero-terminated; null: left alone
};

const std::string kRaw3 = "abc";  // no terminator
const std::string kRaw16 = "0123456789abcdef";

// Rows stay one per line, as wide as they need.
// clang-format off
const StringRow kRows[] = {
    {"text fits", Value(REG_SZ, Terminated("abc")), true, true, 8, "dflt", kStoreOk, 4, "abc"},
    {"text fits exactly", Value(REG_SZ, Terminated("abc")), true, true, 4, "dflt", kStoreOk, 4, "abc"},
    {"text one byte short", Value(REG_SZ, Terminated("abc")), true, true, 3, "dflt", kStoreBufferSize, 4, nullptr},
    {"text, zero size", Value(REG_SZ, Terminated("abc")), true, true, 0, "dflt", kStoreBufferSize, 4, nullptr},
    {"text, null buffer asks the size", Value(REG_SZ, Terminated("abc")), false, true, 8, "dflt", kStoreBufferSize, 4, nullptr},
    {"text, null size", Value(REG_SZ, Terminated("abc")), true, false, 8, "dflt", kStoreNullPointer, kAnySize, nullptr},
    {"empty text with terminator", Value(REG_SZ, Terminated("")), true, true, 8, "dflt", kStoreOk, 1, ""},
    {"empty text without any byte", Value(REG_SZ, ""), true, true, 8, "dflt", kStoreOk, 1, ""},
    {"empty text without any byte, zero size", Value(REG_SZ, ""), true, true, 0, "dflt", kStoreBufferSize, 1, nullptr},
    {"empty text without any byte, null buffer", Value(REG_SZ, ""), false, true, 8, "dflt", kStoreBufferSize, 1, nullptr},
    // A stored string need not end in a zero byte; the reader supplies it and counts it.
    {"unterminated text with room", Value(REG_SZ, kRaw3), true, true, 8, "dflt", kStoreOk, 4, "abc"},
    {"unterminated text one more byte", Value(REG_SZ, kRaw3), true, true, 4, "dflt", kStoreOk, 4, "abc"},
    {"unterminated text filling the buffer", Value(REG_SZ, kRaw3), true, true, 3, "dflt", kStoreBufferSize, 4, "ab"},
    {"unterminated text, null buffer", Value(REG_SZ, kRaw3), false, true, 8, "dflt", kStoreBufferSize, 4, nullptr},
    {"unterminated text, short buffer", Value(REG_SZ, kRaw3), true, true, 2, "dflt", kStoreBufferSize, 4, nullptr},
    {"unterminated 16 bytes in 16", Value(REG_SZ, kRaw16), true, true, 16, "dflt", kStoreBufferSize, 17, "0123456789abcde"},
    {"unterminated 16 bytes in 17", Value(REG_SZ, kRaw16), true, true, 17, "dflt", kStoreOk, 17, "0123456789abcdef"},
    {"text of 15 characters in 16", Value(REG_SZ, Terminated("0123456789abcde")), true, true, 16, "dflt", kStoreOk, 16, "0123456789abcde"},
    {"text of 16 characters in 16", Value(REG_SZ, Terminated("0123456789abcdef")), true, true, 16, "dflt", kStoreBufferSize, 17, nullptr},
    // Other types are refused once read: the data is in the buffer, the size is not updated.
    {"expandable text", Value(REG_EXPAND_SZ, Terminated("%TEMP%x")), true, true, 32, "dflt", kStoreWrongType, 32, "%TEMP%x"},
    {"expandable text, short buffer", Value(REG_EXPAND_SZ, Terminated("%TEMP%x")), true, true, 4, "dflt", kStoreBufferSize, 8, nullptr},
    {"expandable text, null buffer", Value(REG_EXPAND_SZ, Terminated("%TEMP%x")), false, true, 4, "dflt", kStoreWrongType, 4, nullptr},
    {"number", Value(REG_DWORD, Dword(7)), true, true, 8, "dflt", kStoreWrongType, 8, nullptr},
    {"binary of 4 bytes", Value(REG_BINARY, std::string("ab\0d", 4)), true, true, 8, "dflt", kStoreWrongType, 8, nullptr},
    {"binary of 8 bytes, short buffer", Value(REG_BINARY, std::string(8, 'x')), true, true, 4, "dflt", kStoreBufferSize, 8, nullptr},
    // A missing key and a missing value deliver the fallback, with the size it needs.
    {"missing key", Nothing(), true, true, 8, "dflt", kStoreOk, 5, "dflt"},
    {"missing key, fallback fits exactly", Nothing(), true, true, 5, "dflt", kStoreOk, 5, "dflt"},
    {"missing key, fallback too long", Nothing(), true, true, 4, "dflt", kStoreBufferSize, 5, nullptr},
    {"missing key, empty fallback", Nothing(), true, true, 8, "", kStoreOk, 1, ""},
    {"missing key, empty fallback, zero size", Nothing(), true, true, 0, "", kStoreBufferSize, 1, nullptr},
    {"missing key, size negative when signed", Nothing(), true, true, kHugeSize, "dflt", kStoreBufferSize, 5, nullptr},
    {"missing key, null buffer", Nothing(), false, true, 8, "dflt", kStoreNullPointer, 8, nullptr},
    {"missing key, null size", Nothing(), true, false, 8, "dflt", kStoreNullPointer, kAnySize, nullptr},
    {"missing key, null fallback", Nothing(), true, true, 8, nullptr, kStoreNullPointer, 8, nullptr},
    {"missing value", KeyOnly(), true, true, 8, "dflt", kStoreOk, 5, "dflt"},
    {"missing value, empty fallback", KeyOnly(), true, true, 8, "", kStoreOk, 1, ""},
    {"missing value, null fallback", KeyOnly(), true, true, 8, nullptr, kStoreNullPointer, 8, nullptr},
    // With a null buffer the fallback is not consulted once the key exists.
    {"missing value, null buffer", KeyOnly(), false, true, 8, "dflt", kStoreBufferSize, kAnySize, nullptr},
    {"missing value, null size", KeyOnly(), true, false, 8, "dflt", kStoreNullPointer, kAnySize, nullptr},
};
// clang-format on

struct RootCase {
  const char* name;
  Where where;
  LONG (*read)(const char*, const char*, char*, DWORD*, const char*, settings::FoundValue*);
};

const RootCase kRoots[] = {
    {"per-user", Where::kUser, &settings::ReadUserString},
    {"machine-wide", Where::kMachine, &settings::ReadMachineString},
};

class StringReader : public test_support::CleanSettings {};

// A case's start: only stored under the root read, and a buffer full of the sentinel byte.
std::vector<char> PrepareCase(const RootCase& root, const Stored& stored) {
  test_support::DeleteManagerSettings();
  Prepare(root.where, kSection, kName, stored);
  return std::vector<char>(kBufferBytes, kSentinel);
}

TEST_F(StringReader, Table) {
  for (const RootCase& root : kRoots) {
    for (const StringRow& row : kRows) {
      SCOPED_TRACE(std::string(root.name) + ": " + row.name);
      std::vector<char> buffer = PrepareCase(root, row.stored);
      DWORD size = row.sizeIn;
      RegistryDouble registry;
      settings::FoundValue found;
      LONG code = root.read(kSection, kName, row.buffer ? buffer.data() : nullptr,
                            row.size ? &size : nullptr, row.fallback, &found);
      EXPECT_EQ(code, row.code);
      EXPECT_EQ(registry.OpenKeys(), 0);
      if (row.size && row.sizeOut != kAnySize) {
        EXPECT_EQ(size, row.sizeOut);
      }

      // Nothing is written past the size handed in.
      size_t limit = row.sizeIn < kBufferBytes ? row.sizeIn : kBufferBytes;
      for (size_t i = limit; i < kBufferBytes; ++i) {
        ASSERT_EQ(buffer[i], kSentinel) << "byte " << i << " written";
      }
      if (row.text != nullptr) {
        size_t length = std::string(row.text).size();
        ASSERT_LT(length, limit);
        EXPECT_EQ(std::string(buffer.data(), length + 1), std::string(row.text, length + 1));
      } else if (row.code != 0 && row.code != -3) {
        // A failure that does not read into the buffer leaves it alone.
        EXPECT_EQ(std::string(buffer.data(), limit), std::string(limit, kSentinel));
      }
    }
  }
}

// Beside the text, a read reports what it met: the registry's outcome, and the value's type and
// size as stored, whatever the primitive made of them.
TEST_F(StringReader, ReportsWhatTheRegistryHeld) {
  struct FoundRow {
    const char* name;
    Stored stored;
    bool buffer;  // false: a null buffer
    DWORD sizeIn;
    const char* section;
    LONG status;
    DWORD type;
    DWORD size;
  };
  const std::string long16 = Terminated("0123456789abcdef");
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const FoundRow rows[] = {
      {"text", Value(REG_SZ, Terminated("abc")), true, 8, kSection, ERROR_SUCCESS, REG_SZ, 4},
      {"unterminated text", Value(REG_SZ, kRaw3), true, 8, kSection, ERROR_SUCCESS, REG_SZ, 3},
      {"text too long", Value(REG_SZ, long16), true, 16, kSection, ERROR_MORE_DATA, REG_SZ, 17},
      {"text, null buffer", Value(REG_SZ, Terminated("abc")), false, 8, kSection, ERROR_SUCCESS, REG_SZ, 4},
      {"expandable text", Value(REG_EXPAND_SZ, Terminated("%TEMP%x")), true, 32, kSection, ERROR_SUCCESS, REG_EXPAND_SZ, 8},
      {"number", Value(REG_DWORD, Dword(7)), true, 8, kSection, ERROR_SUCCESS, REG_DWORD, 4},
      {"missing key", Nothing(), true, 8, kSection, ERROR_FILE_NOT_FOUND, REG_NONE, 0},
      {"missing value", KeyOnly(), true, 8, kSection, ERROR_FILE_NOT_FOUND, REG_NONE, 0},
      // Names refused before the registry is asked leave the report cleared.
      {"empty section name", Value(REG_SZ, Terminated("abc")), true, 8, "", ERROR_SUCCESS, REG_NONE, 0},
  };
  // clang-format on
  for (const RootCase& root : kRoots) {
    for (const FoundRow& row : rows) {
      SCOPED_TRACE(std::string(root.name) + ": " + row.name);
      std::vector<char> buffer = PrepareCase(root, row.stored);
      DWORD size = row.sizeIn;
      settings::FoundValue found;
      found.status = ERROR_INVALID_DATA;
      found.type = REG_BINARY;
      found.size = 0xBDBDBDBD;
      root.read(row.section, kName, row.buffer ? buffer.data() : nullptr, &size, "dflt", &found);
      EXPECT_EQ(found.status, row.status);
      EXPECT_EQ(found.type, row.type);
      EXPECT_EQ(found.size, row.size);
    }
  }
}

// Each root reads only its own tree.
TEST_F(StringReader, RootsAreSeparate) {
  Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("user")));
  Prepare(Where::kMachine, kSection, kName, Value(REG_SZ, Terminated("machine")));
  char buffer[16];
  DWORD size = sizeof buffer;
  EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer, &size, ""), 0);
  EXPECT_STREQ(buffer, "user");
  size = sizeof buffer;
  EXPECT_EQ(settings::ReadMachineString(kSection, kName, buffer, &size, ""), 0);
  EXPECT_STREQ(buffer, "machine");

  test_support::DeleteManagerSettings();
  Prepare(Where::kMachine, kSection, kName, Value(REG_SZ, Terminated("machine")));
  size = sizeof buffer;
  EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer, &size, "none"), 0);
  EXPECT_STREQ(buffer, "none");
}

// The manager is a 32-bit program: the machine-wide root is read in the 32-bit view of
// HKEY_LOCAL_MACHINE\Software, by the 64-bit build too. The per-user root has one view only.
TEST_F(StringReader, MachineWideRootIsReadInThe32BitView) {
  if (!test_support::MachineHasTwoViews()) GTEST_SKIP() << "this system has one view only";
  using test_support::MachineView;
  struct Row {
    const char* name;
    const char* in32;  // null: nothing stored in that view
    const char* in64;
    const char* read;
  };
  const Row rows[] = {
      {"32-bit view only", "thirty-two", nullptr, "thirty-two"},
      {"64-bit view only", nullptr, "sixty-four", "none"},
      {"both views", "thirty-two", "sixty-four", "thirty-two"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    for (MachineView view : {MachineView::k32Bit, MachineView::k64Bit}) {
      const char* text = view == MachineView::k32Bit ? row.in32 : row.in64;
      if (text == nullptr) continue;
      test_support::SetMachineValueInView(view, kSection, kName, REG_SZ, text,
                                          static_cast<DWORD>(strlen(text) + 1));
    }
    char buffer[16];
    DWORD size = sizeof buffer;
    EXPECT_EQ(settings::ReadMachineString(kSection, kName, buffer, &size, "none"), kStoreOk);
    EXPECT_STREQ(buffer, row.read);
    size = sizeof buffer;
    EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer, &size, "none"), kStoreOk);
    EXPECT_STREQ(buffer, "none");
  }
}

struct RefusalRow {
  const char* name;
  Stored stored;
  Call call;
  LONG error;
  LONG code;
};

// Failures other than a missing key or value end in -5, never in the fallback.
TEST_F(StringReader, RegistryFailures) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const RefusalRow rows[] = {
      {"open denied", Value(REG_SZ, Terminated("abc")), Call::kOpen, ERROR_ACCESS_DENIED, kStoreFailed},
      {"query denied", Value(REG_SZ, Terminated("abc")), Call::kQuery, ERROR_ACCESS_DENIED, kStoreFailed},
      {"query says not found", Value(REG_SZ, Terminated("abc")), Call::kQuery, ERROR_FILE_NOT_FOUND, kStoreOk},
  };
  // clang-format on
  for (const RootCase& root : kRoots) {
    for (const RefusalRow& row : rows) {
      SCOPED_TRACE(std::string(root.name) + ": " + row.name);
      test_support::DeleteManagerSettings();
      Prepare(root.where, kSection, kName, row.stored);
      char buffer[16];
      memset(buffer, kSentinel, sizeof buffer);
      DWORD size = sizeof buffer;
      RegistryDouble registry;
      registry.Refuse(row.call, row.error);
      settings::FoundValue found;
      EXPECT_EQ(root.read(kSection, kName, buffer, &size, "dflt", &found), row.code);
      EXPECT_EQ(registry.OpenKeys(), 0);
      EXPECT_EQ(found.status, row.error);
      if (row.code == 0) {
        EXPECT_STREQ(buffer, "dflt");
      }
    }
  }
}

// The size a null buffer reports is enough for the next call, terminated or not, and exactly so.
TEST_F(StringReader, SizeAskedForIsTheSizeThatFits) {
  const std::string values[] = {Terminated("abc"), "abc", std::string(300, 'p'),
                                Terminated(std::string(300, 'q').c_str())};
  for (const std::string& data : values) {
    SCOPED_TRACE(data.size());
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, kSection, kName, Value(REG_SZ, data));
    DWORD size = 0;
    ASSERT_EQ(settings::ReadUserString(kSection, kName, nullptr, &size, ""), -2);
    std::vector<char> buffer(size + 1, kSentinel);
    DWORD exact = size;
    EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer.data(), &exact, ""), 0);
    EXPECT_EQ(exact, size);
    std::string text = data.back() == '\0' ? data.substr(0, data.size() - 1) : data;
    EXPECT_EQ(std::string(buffer.data()), text);
    EXPECT_EQ(size, text.size() + 1);
    EXPECT_EQ(buffer[size], kSentinel);
  }
}

// The reader terminates the text itself: a registry that leaves other characters behind the bytes
// it reports (as it may when it does not append a zero byte) does not lengthen the text.
TEST_F(StringReader, TerminatesWhatTheRegistryReports) {
  Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("abc")));
  char buffer[8];
  memset(buffer, kSentinel, sizeof buffer);
  DWORD size = sizeof buffer;
  RegistryDouble registry;
  registry.FakeQuery(1, ERROR_SUCCESS, REG_SZ, "abcdefgh", 3);
  EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer, &size, ""), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(buffer, "abc");
}

// A null buffer asks for the size, which a second read of the data decides: the terminator is
// counted once only when that read returns the same bytes, ending in a zero byte. A second read
// that fails or reports another length (the value changed in between) cannot tell, and one more
// byte is asked for, which is always enough.
TEST_F(StringReader, SizeAskedForCountsTheTerminatorOnlyWhenTheDataShowsIt) {
  struct SecondRead {
    const char* name;
    LONG status;
    DWORD reported;
    DWORD size;
  };
  const SecondRead rows[] = {
      {"second read agrees", ERROR_SUCCESS, 4, 4},
      {"second read finds more data", ERROR_MORE_DATA, 4, 5},
      {"second read denied", ERROR_ACCESS_DENIED, 4, 5},
      {"second read reports fewer bytes", ERROR_SUCCESS, 3, 5},
  };
  for (const SecondRead& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("abc")));
    DWORD size = 8;
    RegistryDouble registry;
    registry.FakeQuery(2, row.status, REG_SZ, Terminated("abc"), row.reported);
    EXPECT_EQ(settings::ReadUserString(kSection, kName, nullptr, &size, "dflt"), kStoreBufferSize);
    EXPECT_EQ(size, row.size);
    EXPECT_EQ(registry.CallsOf(Call::kQuery), 2);
    EXPECT_EQ(registry.OpenKeys(), 0);
  }
}

// A reply that claims more bytes than the buffer holds is taken as a full buffer: the reader
// looks no further than the size handed in, ends the text inside it and asks for one more byte.
TEST_F(StringReader, ReplyLongerThanTheBufferStaysInsideIt) {
  Prepare(Where::kUser, kSection, kName, Value(REG_SZ, Terminated("abc")));
  char buffer[16];
  memset(buffer, kSentinel, sizeof buffer);
  DWORD size = 8;
  RegistryDouble registry;
  registry.FakeQuery(1, ERROR_SUCCESS, REG_SZ, "abcdefghijkl", 12);
  EXPECT_EQ(settings::ReadUserString(kSection, kName, buffer, &size, ""), kStoreBufferSize);
  EXPECT_EQ(size, 9u);
  EXPECT_STREQ(buffer, "abcdefg");
  for (size_t i = 8; i < sizeof buffer; ++i) {
    EXPECT_EQ(buffer[i], kSentinel) << "byte " << i;
  }
}

// Handing null back to the seam puts the system's calls in place again, whatever was there.
TEST_F(StringReader, NullPutsTheSystemCallsBack) {
  EXPECT_EQ(test_support::CheckSeamSwitch(&settings::CurrentRegistryCalls,
                                          &settings::ReplaceRegistryCalls),
            &settings::SystemRegistryCalls());
}

}  // namespace
}  // namespace settings_test
