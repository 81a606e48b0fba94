// TdGetCommStatus and TdSetCommStatus against the registry, without a manager and with the
// stand-in manager (toggling or ignoring the menu commands); what reached the manager is read
// from its record, what was stored from the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "known_names.h"
#include "frame/frame.h"
#include "memory_double.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdapi.h"
#include "test_names.h"
#include "window_double.h"

namespace settings_test {
namespace {

using test_support::MemoryCall;
using test_support::MemoryDouble;
using test_support::MessageLine;
using test_support::RegistryCall;
using test_support::Standin;
using test_support::WindowCall;
using test_support::WindowDouble;
using Lines = std::vector<std::string>;

using known::kManagerSection;
using known::kUsbSection;
constexpr const char* kUsbParent = known::kTransportsSection;
constexpr DWORD kSentinel = 0xBDBDBDBD;
using known::kRequestMessage;
constexpr WPARAM kResetComm = 3;

struct Transport {
  const char* section;
  const char* value;
  DWORD fallback;
  WPARAM menu;  // 0: none
};

// Indexed by type.
const Transport kTransports[] = {
    {kManagerSection, known::kLocalValue, 1, known::kMenuLocal},
    {kManagerSection, known::kModemValue, 0, known::kMenuModem},
    {kManagerSection, known::kNetworkValue, 0, known::kMenuNetwork},
    {kManagerSection, known::kInfraredValue, 0, known::kMenuInfrared},
    {kUsbSection, "State", 0, 0},
};
constexpr DWORD kTypes = sizeof kTransports / sizeof kTransports[0];

// The section that a transport of the other kind would write to; it must stay untouched.
const char* OtherSection(DWORD type) { return type == TD_COMM_USB ? kManagerSection : kUsbParent; }

std::string MenuLine(DWORD type) { return MessageLine(WM_COMMAND, kTransports[type].menu, 0); }
std::string ResetLine() { return MessageLine(kRequestMessage, kResetComm, 0); }

const std::string kBinary4 = Dword(1);
const std::string kText16 = Terminated("1111111111111111");
const std::string kBinary8 = Dword(1) + Dword(0);

class Transports : public test_support::ManagerFixture {};

TEST_F(Transports, NothingStoredReadsAsTheDefaults) {
  DWORD expected[kTypes] = {1, 0, 0, 0, 0};
  for (bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "manager running" : "no manager");
    std::unique_ptr<Standin> standin;
    if (withManager) standin.reset(new Standin());
    for (DWORD type = 0; type < kTypes; ++type) {
      SCOPED_TRACE(type);
      DWORD status = kSentinel;
      EXPECT_EQ(TdGetCommStatus(type, &status), TD_OK);
      EXPECT_EQ(status, expected[type]);
    }
    // Reading asks the manager nothing.
    if (standin) {
      EXPECT_EQ(standin->Messages(), Lines{});
    }
  }
  EXPECT_FALSE(test_support::UserKeyExists(""));
}

struct ReadRow {
  const char* name;
  Stored stored;
  bool fallback;  // true: the transport's default is reported
  DWORD status;   // else this
};

TEST_F(Transports, GetReportsWhatIsStoredUnderEachTransportsSetting) {
  const ReadRow rows[] = {
      {"number 1", Value(REG_DWORD, Dword(1)), false, 1},
      {"number 0", Value(REG_DWORD, Dword(0)), false, 0},
      {"any number", Value(REG_DWORD, Dword(0x12345)), false, 0x12345},
      {"text 1", Value(REG_SZ, Terminated("1")), false, 1},
      {"text 0", Value(REG_SZ, Terminated("0")), false, 0},
      {"text of 5 digits", Value(REG_SZ, Terminated(" 10000")), false, 10000},
      {"binary", Value(REG_BINARY, kBinary4), true, 0},
      {"text of 16 characters", Value(REG_SZ, kText16), true, 0},
  };
  RegistryDouble registry;
  for (DWORD type = 0; type < kTypes; ++type) {
    const Transport& transport = kTransports[type];
    for (const ReadRow& row : rows) {
      SCOPED_TRACE(std::to_string(type) + ": " + row.name);
      test_support::DeleteManagerSettings();
      Prepare(Where::kUser, transport.section, transport.value, row.stored);
      DWORD status = kSentinel;
      EXPECT_EQ(TdGetCommStatus(type, &status), TD_OK);
      EXPECT_EQ(status, row.fallback ? transport.fallback : row.status);
      EXPECT_EQ(registry.OpenKeys(), 0);
    }
  }
}

// The USB state is read from its own section and nowhere else.
TEST_F(Transports, UsbStateLivesUnderTransportsTransportUsb) {
  const DWORD one = 1;
  const char* elsewhere[] = {"Transports", "TransportsTransportUSB", "Transports\\Transport",
                             "Transports\\USB", kManagerSection};
  for (const char* section : elsewhere) {
    SCOPED_TRACE(section);
    test_support::DeleteManagerSettings();
    test_support::SetUserValue(section, "State", REG_DWORD, &one, sizeof one);
    DWORD status = kSentinel;
    EXPECT_EQ(TdGetCommStatus(TD_COMM_USB, &status), TD_OK);
    EXPECT_EQ(status, 0u);
  }
  test_support::DeleteManagerSettings();
  EXPECT_EQ(TdSetCommStatus(TD_COMM_USB, TD_COMM_ON), TD_OK);
  ExpectStored(kUsbSection, "State", Value(REG_DWORD, Dword(1)));
  EXPECT_FALSE(test_support::UserKeyExists(kManagerSection));
}

struct ArgumentRow {
  const char* name;
  TDRESULT (*call)(DWORD* status);
  TDRESULT result;
};

// Rows stay one per line, as wide as they need.
// clang-format off
const ArgumentRow kArgumentRows[] = {
    {"get type 5", [](DWORD* s) { return TdGetCommStatus(5, s); }, TDERR_BAD_TYPE},
    {"get type 0xFFFFFFFF", [](DWORD* s) { return TdGetCommStatus(0xFFFFFFFF, s); }, TDERR_BAD_TYPE},
    {"get type 5, null pointer", [](DWORD*) { return TdGetCommStatus(5, nullptr); }, TDERR_BAD_TYPE},
    {"get type 0, null pointer", [](DWORD*) { return TdGetCommStatus(0, nullptr); },
     TDERR_NULL_POINTER},
    {"get type 4, null pointer", [](DWORD*) { return TdGetCommStatus(4, nullptr); },
     TDERR_NULL_POINTER},
    {"set status 2", [](DWORD*) { return TdSetCommStatus(0, 2); }, TDERR_BAD_COMM_STATUS},
    {"set status 0xFFFFFFFF", [](DWORD*) { return TdSetCommStatus(1, 0xFFFFFFFF); },
     TDERR_BAD_COMM_STATUS},
    {"set type 7", [](DWORD*) { return TdSetCommStatus(7, 1); }, TDERR_BAD_TYPE},
    {"set type 5, status 0", [](DWORD*) { return TdSetCommStatus(5, 0); }, TDERR_BAD_TYPE},
    {"set type 7, status 2: the status is reported", [](DWORD*) { return TdSetCommStatus(7, 2); },
     TDERR_BAD_COMM_STATUS},
};
// clang-format on

// Bad arguments are refused before anything is read, written or sent.
TEST_F(Transports, ArgumentsAreCheckedFirstInTheirOrder) {
  Standin standin;
  ASSERT_TRUE(standin.Running());
  RegistryDouble registry;
  for (const ArgumentRow& row : kArgumentRows) {
    SCOPED_TRACE(row.name);
    DWORD status = kSentinel;
    EXPECT_EQ(row.call(&status), row.result);
    EXPECT_EQ(status, kSentinel);
  }
  EXPECT_EQ(registry.Calls(), 0);
  EXPECT_EQ(standin.Messages(), Lines{});
}

struct SetRow {
  const char* name;
  DWORD type;
  Stored before;
  DWORD wanted;
  TDRESULT result;
  Stored after;
};

TEST_F(Transports, SetWithoutManagerWritesTheSettingItself) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const SetRow rows[] = {
      {"local on by default", 0, Nothing(), 1, TD_OK, Nothing()},
      {"local off", 0, Nothing(), 0, TD_OK, Value(REG_DWORD, Dword(0))},
      {"modem on", 1, Nothing(), 1, TD_OK, Value(REG_DWORD, Dword(1))},
      {"modem off by default", 1, Nothing(), 0, TD_OK, Nothing()},
      {"network off", 2, Value(REG_DWORD, Dword(1)), 0, TD_OK, Value(REG_DWORD, Dword(0))},
      {"infrared on", 3, Value(REG_DWORD, Dword(0)), 1, TD_OK, Value(REG_DWORD, Dword(1))},
      {"infrared off over another number", 3, Value(REG_DWORD, Dword(7)), 0, TD_OK,
       Value(REG_DWORD, Dword(0))},
      {"usb on", 4, Nothing(), 1, TD_OK, Value(REG_DWORD, Dword(1))},
      {"usb off", 4, Value(REG_DWORD, Dword(1)), 0, TD_OK, Value(REG_DWORD, Dword(0))},
      {"usb off already", 4, Value(REG_DWORD, Dword(0)), 0, TD_OK, Value(REG_DWORD, Dword(0))},
      // Stored as text: read as its number, never overwritten.
      {"modem text 0, off", 1, Value(REG_SZ, Terminated("0")), 0, TD_OK, Value(REG_SZ, Terminated("0"))},
      {"modem text 0, on", 1, Value(REG_SZ, Terminated("0")), 1, TDERR_SETTING_WRITE,
       Value(REG_SZ, Terminated("0"))},
      {"local text 1, off", 0, Value(REG_SZ, Terminated("1")), 0, TDERR_SETTING_WRITE,
       Value(REG_SZ, Terminated("1"))},
      {"usb text 0, on", 4, Value(REG_SZ, Terminated("0")), 1, TDERR_SETTING_WRITE,
       Value(REG_SZ, Terminated("0"))},
      {"usb text 1, on", 4, Value(REG_SZ, Terminated("1")), 1, TD_OK, Value(REG_SZ, Terminated("1"))},
      // Another type reads as the default; only asking for the other status writes, and fails.
      {"modem binary, off", 1, Value(REG_BINARY, kBinary4), 0, TD_OK, Value(REG_BINARY, kBinary4)},
      {"modem binary, on", 1, Value(REG_BINARY, kBinary4), 1, TDERR_SETTING_WRITE,
       Value(REG_BINARY, kBinary4)},
      {"local binary, on", 0, Value(REG_BINARY, kBinary4), 1, TD_OK, Value(REG_BINARY, kBinary4)},
      {"local binary, off", 0, Value(REG_BINARY, kBinary4), 0, TDERR_SETTING_WRITE,
       Value(REG_BINARY, kBinary4)},
      {"usb binary, on", 4, Value(REG_BINARY, kBinary4), 1, TDERR_SETTING_WRITE,
       Value(REG_BINARY, kBinary4)},
      {"network long text, on", 2, Value(REG_SZ, kText16), 1, TDERR_SETTING_WRITE,
       Value(REG_SZ, kText16)},
      // Too long for the number reader, which fails as for a refused read: still a value of
      // another type, which reads as the default.
      {"network long text, off", 2, Value(REG_SZ, kText16), 0, TD_OK, Value(REG_SZ, kText16)},
      {"modem binary of 8 bytes, off", 1, Value(REG_BINARY, kBinary8), 0, TD_OK,
       Value(REG_BINARY, kBinary8)},
  };
  // clang-format on
  RegistryDouble registry;
  for (const SetRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    const Transport& transport = kTransports[row.type];
    Prepare(Where::kUser, transport.section, transport.value, row.before);
    EXPECT_EQ(TdSetCommStatus(row.type, row.wanted), row.result);
    EXPECT_EQ(registry.OpenKeys(), 0);
    ExpectStored(transport.section, transport.value, row.after);
    EXPECT_FALSE(test_support::UserKeyExists(OtherSection(row.type)));
    DWORD status = kSentinel;
    EXPECT_EQ(TdGetCommStatus(row.type, &status), TD_OK);
    if (row.result == TD_OK) {
      EXPECT_EQ(status, row.wanted);
    }
  }
}

struct ManagerRow {
  const char* name;
  DWORD type;
  Stored before;
  DWORD wanted;
  const char* menu;  // the stand-in's --menu
  TDRESULT result;
  bool sends;  // the menu command, or for USB request 3, reaches the manager
  Stored after;
};

TEST_F(Transports, SetWithManagerGoesThroughTheManager) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const ManagerRow rows[] = {
      {"local off", 0, Nothing(), 0, "toggle", TD_OK, true, Value(REG_DWORD, Dword(0))},
      {"local on already", 0, Nothing(), 1, "toggle", TD_OK, false, Nothing()},
      {"modem on", 1, Nothing(), 1, "toggle", TD_OK, true, Value(REG_DWORD, Dword(1))},
      {"network on", 2, Value(REG_DWORD, Dword(0)), 1, "toggle", TD_OK, true,
       Value(REG_DWORD, Dword(1))},
      {"infrared off", 3, Value(REG_DWORD, Dword(1)), 0, "toggle", TD_OK, true,
       Value(REG_DWORD, Dword(0))},
      {"infrared on already", 3, Value(REG_DWORD, Dword(1)), 1, "toggle", TD_OK, false,
       Value(REG_DWORD, Dword(1))},
      // A manager that ignores the command leaves the setting, and the library does not write it.
      {"network on, ignored", 2, Nothing(), 1, "ignore", TDERR_NOT_CONFIRMED, true, Nothing()},
      {"local off, ignored", 0, Value(REG_DWORD, Dword(1)), 0, "ignore", TDERR_NOT_CONFIRMED, true,
       Value(REG_DWORD, Dword(1))},
      {"modem text 0 on, ignored", 1, Value(REG_SZ, Terminated("0")), 1, "ignore",
       TDERR_NOT_CONFIRMED, true, Value(REG_SZ, Terminated("0"))},
      // USB: the library writes, then asks the manager to reset its communications.
      {"usb on", 4, Nothing(), 1, "toggle", TD_OK, true, Value(REG_DWORD, Dword(1))},
      {"usb off", 4, Value(REG_DWORD, Dword(1)), 0, "ignore", TD_OK, true, Value(REG_DWORD, Dword(0))},
      {"usb on already", 4, Value(REG_DWORD, Dword(1)), 1, "toggle", TD_OK, false,
       Value(REG_DWORD, Dword(1))},
      {"usb text 0 on", 4, Value(REG_SZ, Terminated("0")), 1, "toggle", TDERR_SETTING_WRITE, false,
       Value(REG_SZ, Terminated("0"))},
      {"usb binary on", 4, Value(REG_BINARY, kBinary4), 1, "toggle", TDERR_SETTING_WRITE, false,
       Value(REG_BINARY, kBinary4)},
      {"usb binary off", 4, Value(REG_BINARY, kBinary4), 0, "toggle", TD_OK, false,
       Value(REG_BINARY, kBinary4)},
  };
  // clang-format on
  for (const ManagerRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    const Transport& transport = kTransports[row.type];
    Prepare(Where::kUser, transport.section, transport.value, row.before);
    Standin standin({std::string("--menu=") + row.menu});
    ASSERT_TRUE(standin.Running());
    EXPECT_EQ(TdSetCommStatus(row.type, row.wanted), row.result);
    Lines expected;
    if (row.sends) expected.push_back(transport.menu != 0 ? MenuLine(row.type) : ResetLine());
    EXPECT_EQ(standin.Messages(), expected);
    ExpectStored(transport.section, transport.value, row.after);
    EXPECT_FALSE(test_support::UserKeyExists(OtherSection(row.type)));
  }
}

// Which transports a row of the on-and-off table is about.
enum class Covers {
  kAll,           // all five
  kMenu,          // the four switched by menu command
  kUsb,           // USB
  kLocal,         // the local transport, on when nothing is stored
  kOffByDefault,  // the four that are off when nothing is stored
};

bool RowCovers(Covers covers, DWORD type) {
  switch (covers) {
    case Covers::kAll: return true;
    case Covers::kMenu: return type != TD_COMM_USB;
    case Covers::kUsb: return type == TD_COMM_USB;
    case Covers::kLocal: return type == TD_COMM_LOCAL;
    case Covers::kOffByDefault: return type != TD_COMM_LOCAL;
  }
  return false;
}

// What the manager receives: nothing, or the transport's own message (its menu command; for
// USB the communications reset that follows the library's write).
enum class Sent { kNothing, kSwitch };

struct OnOffRow {
  const char* name;
  Covers covers;
  Stored before;
  DWORD wanted;
  bool manager;  // the stand-in runs, toggling on its menu commands
  TDRESULT result;
  Sent sent;
  Stored after;
  DWORD reads;  // what TdGetCommStatus reports afterwards
};

Stored Number(DWORD number) { return Value(REG_DWORD, Dword(number)); }
Stored Text(const char* text) { return Value(REG_SZ, Terminated(text)); }

// A transport is on when its stored number is not zero: asking for on finds any such number
// already on, and asking for off switches it off, with or without a manager.
TEST_F(Transports, AnyNumberButZeroIsOnAndSwitchingOnLeavesItOn) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const OnOffRow rows[] = {
      {"0, off", Covers::kAll, Number(0), 0, false, TD_OK, Sent::kNothing, Number(0), 0},
      {"0, on", Covers::kAll, Number(0), 1, false, TD_OK, Sent::kNothing, Number(1), 1},
      {"1, off", Covers::kAll, Number(1), 0, false, TD_OK, Sent::kNothing, Number(0), 0},
      {"1, on", Covers::kAll, Number(1), 1, false, TD_OK, Sent::kNothing, Number(1), 1},
      {"2, off", Covers::kAll, Number(2), 0, false, TD_OK, Sent::kNothing, Number(0), 0},
      {"2, on", Covers::kAll, Number(2), 1, false, TD_OK, Sent::kNothing, Number(2), 2},
      {"0xFFFFFFFF, off", Covers::kAll, Number(0xFFFFFFFF), 0, false, TD_OK, Sent::kNothing, Number(0), 0},
      {"0xFFFFFFFF, on", Covers::kAll, Number(0xFFFFFFFF), 1, false, TD_OK, Sent::kNothing, Number(0xFFFFFFFF), 0xFFFFFFFF},
      // The writer never replaces a text.
      {"text 2, off", Covers::kAll, Text("2"), 0, false, TDERR_SETTING_WRITE, Sent::kNothing, Text("2"), 2},
      {"text 2, on", Covers::kAll, Text("2"), 1, false, TD_OK, Sent::kNothing, Text("2"), 2},
      {"nothing, off", Covers::kLocal, Nothing(), 0, false, TD_OK, Sent::kNothing, Number(0), 0},
      {"nothing, off", Covers::kOffByDefault, Nothing(), 0, false, TD_OK, Sent::kNothing, Nothing(), 0},
      {"nothing, on", Covers::kLocal, Nothing(), 1, false, TD_OK, Sent::kNothing, Nothing(), 1},
      {"nothing, on", Covers::kOffByDefault, Nothing(), 1, false, TD_OK, Sent::kNothing, Number(1), 1},

      {"manager, 0, off", Covers::kAll, Number(0), 0, true, TD_OK, Sent::kNothing, Number(0), 0},
      {"manager, 0, on", Covers::kAll, Number(0), 1, true, TD_OK, Sent::kSwitch, Number(1), 1},
      {"manager, 1, off", Covers::kAll, Number(1), 0, true, TD_OK, Sent::kSwitch, Number(0), 0},
      {"manager, 1, on", Covers::kAll, Number(1), 1, true, TD_OK, Sent::kNothing, Number(1), 1},
      {"manager, 2, off", Covers::kAll, Number(2), 0, true, TD_OK, Sent::kSwitch, Number(0), 0},
      {"manager, 2, on", Covers::kAll, Number(2), 1, true, TD_OK, Sent::kNothing, Number(2), 2},
      {"manager, 0xFFFFFFFF, off", Covers::kAll, Number(0xFFFFFFFF), 0, true, TD_OK, Sent::kSwitch, Number(0), 0},
      {"manager, 0xFFFFFFFF, on", Covers::kAll, Number(0xFFFFFFFF), 1, true, TD_OK, Sent::kNothing, Number(0xFFFFFFFF), 0xFFFFFFFF},
      // The manager toggles a text as its number and stores a number; for USB the library's
      // own write is refused and the manager is not asked.
      {"manager, text 2, off", Covers::kMenu, Text("2"), 0, true, TD_OK, Sent::kSwitch, Number(0), 0},
      {"manager, text 2, off", Covers::kUsb, Text("2"), 0, true, TDERR_SETTING_WRITE, Sent::kNothing, Text("2"), 2},
      {"manager, text 2, on", Covers::kAll, Text("2"), 1, true, TD_OK, Sent::kNothing, Text("2"), 2},
      {"manager, nothing, off", Covers::kLocal, Nothing(), 0, true, TD_OK, Sent::kSwitch, Number(0), 0},
      {"manager, nothing, off", Covers::kOffByDefault, Nothing(), 0, true, TD_OK, Sent::kNothing, Nothing(), 0},
      {"manager, nothing, on", Covers::kLocal, Nothing(), 1, true, TD_OK, Sent::kNothing, Nothing(), 1},
      {"manager, nothing, on", Covers::kOffByDefault, Nothing(), 1, true, TD_OK, Sent::kSwitch, Number(1), 1},
  };
  // clang-format on
  for (bool withManager : {false, true}) {
    // One stand-in for all rows with a manager: it keeps no state of its own between them.
    std::unique_ptr<Standin> standin;
    if (withManager) {
      standin.reset(new Standin());
      ASSERT_TRUE(standin->Running());
    }
    for (const OnOffRow& row : rows) {
      if (row.manager != withManager) continue;
      for (DWORD type = 0; type < kTypes; ++type) {
        if (!RowCovers(row.covers, type)) continue;
        SCOPED_TRACE(std::to_string(type) + ": " + row.name);
        test_support::DeleteManagerSettings();
        const Transport& transport = kTransports[type];
        Prepare(Where::kUser, transport.section, transport.value, row.before);
        const size_t received = standin ? standin->Messages().size() : 0;
        EXPECT_EQ(TdSetCommStatus(type, row.wanted), row.result);
        if (standin) {
          Lines expected;
          if (row.sent == Sent::kSwitch) {
            expected.push_back(transport.menu != 0 ? MenuLine(type) : ResetLine());
          }
          Lines messages = standin->Messages();
          EXPECT_EQ(Lines(messages.begin() + static_cast<std::ptrdiff_t>(received), messages.end()),
                    expected);
        }
        ExpectStored(transport.section, transport.value, row.after);
        DWORD status = kSentinel;
        EXPECT_EQ(TdGetCommStatus(type, &status), TD_OK);
        EXPECT_EQ(status, row.reads);
      }
    }
  }
}

struct UndeliveredRow {
  const char* name;
  DWORD type;
  bool refused;  // the system refuses the send to a running manager; else its window has gone
                 // before the send, and no manager runs
  TDRESULT result;
  Stored after;
  int lookups;
};

// A switch whose message does not reach the manager. A manager that the system keeps the
// message from has not switched anything: the library does not write in its place (USB: the
// state is written, but the manager has not taken it up). A window that has gone before the send
// leaves no manager, and the library writes the setting as it does without one.
TEST_F(Transports, SwitchWhoseMessageDoesNotReachTheManager) {
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const UndeliveredRow rows[] = {
      {"local off, refused", 0, true, TDERR_NOT_CONFIRMED, Nothing(), 1},
      {"modem on, refused", 1, true, TDERR_NOT_CONFIRMED, Nothing(), 1},
      {"network on, refused", 2, true, TDERR_NOT_CONFIRMED, Nothing(), 1},
      {"infrared on, refused", 3, true, TDERR_NOT_CONFIRMED, Nothing(), 1},
      {"usb on, reset refused", 4, true, TDERR_NOT_CONFIRMED, Value(REG_DWORD, Dword(1)), 2},
      {"local off, window gone", 0, false, TD_OK, Value(REG_DWORD, Dword(0)), 1},
      {"modem on, window gone", 1, false, TD_OK, Value(REG_DWORD, Dword(1)), 1},
      {"network on, window gone", 2, false, TD_OK, Value(REG_DWORD, Dword(1)), 1},
      {"infrared on, window gone", 3, false, TD_OK, Value(REG_DWORD, Dword(1)), 1},
      {"usb on, window gone before the reset", 4, false, TD_OK, Value(REG_DWORD, Dword(1)), 2},
  };
  // clang-format on
  for (const UndeliveredRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    const Transport& transport = kTransports[row.type];
    std::unique_ptr<Standin> standin;
    if (row.refused) {
      standin.reset(new Standin({"--menu=toggle"}));
      ASSERT_TRUE(standin->Running());
    }
    WindowDouble windows;
    if (row.refused) windows.Refuse(WindowCall::kSend, ERROR_ACCESS_DENIED);
    else windows.HandOutGoneWindow(2);
    EXPECT_EQ(TdSetCommStatus(row.type, transport.fallback == 0 ? 1 : 0), row.result);
    EXPECT_EQ(windows.CallsOf(WindowCall::kFind), row.lookups);
    EXPECT_EQ(windows.CallsOf(WindowCall::kSend), 1);
    ExpectStored(transport.section, transport.value, row.after);
    EXPECT_FALSE(test_support::UserKeyExists(OtherSection(row.type)));
    if (standin) {
      EXPECT_EQ(standin->Messages(), Lines{});
    }
  }
}

struct RefusedWriteRow {
  const char* name;
  DWORD type;
  bool withManager;
};

// A refused write is reported, nothing is read back, and the manager is not asked to take up a
// setting that was not stored; the key the write created is gone again.
TEST_F(Transports, RefusedWriteIsReportedAndNotReadBack) {
  const RefusedWriteRow rows[] = {
      {"modem, no manager", 1, false},
      {"local, no manager", 0, false},
      {"usb, no manager", 4, false},
      {"usb, manager running", 4, true},
  };
  for (const RefusedWriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    std::unique_ptr<Standin> standin;
    if (row.withManager) {
      standin.reset(new Standin());
      ASSERT_TRUE(standin->Running());
    }
    const Transport& transport = kTransports[row.type];
    RegistryDouble registry;
    registry.Refuse(RegistryCall::kSet, ERROR_ACCESS_DENIED);
    EXPECT_EQ(TdSetCommStatus(row.type, transport.fallback == 0 ? 1 : 0), TDERR_SETTING_WRITE);
    EXPECT_EQ(registry.CallsOf(RegistryCall::kOpen), 1) << "the one read before the write";
    EXPECT_EQ(registry.OpenKeys(), 0);
    EXPECT_FALSE(test_support::UserKeyExists(transport.section));
    if (standin) {
      EXPECT_EQ(standin->Messages(), Lines{});
    }
  }
}

// For its lifetime, nobody may read the values of one per-user section: its key's access list
// denies KEY_QUERY_VALUE to everyone (and allows everything else), as a key that an
// administrator locked or that another user's tool created may. The key's own list comes back
// when it goes.
class QueryDenied {
 public:
  explicit QueryDenied(const char* section) {
    const std::string path = std::string(known::kUserRoot) + section;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &key_),
              ERROR_SUCCESS);
    if (key_ == nullptr) return;
    DWORD size = 0;
    RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    EXPECT_EQ(RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data(), &size),
              ERROR_SUCCESS);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    EXPECT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    if (everyone == nullptr) return;
    const DWORD aceSize = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(everyone);
    acl_.resize(sizeof(ACL) + 2 * aceSize);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    EXPECT_TRUE(InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION));
    EXPECT_TRUE(AddAccessDeniedAce(acl, ACL_REVISION, KEY_QUERY_VALUE, everyone));
    EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone));
    FreeSid(everyone);
    SECURITY_DESCRIPTOR descriptor;
    EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
  }
  ~QueryDenied() {
    if (key_ == nullptr) return;
    if (!saved_.empty()) {
      EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data()), ERROR_SUCCESS);
    }
    RegCloseKey(key_);
  }
  QueryDenied(const QueryDenied&) = delete;
  QueryDenied& operator=(const QueryDenied&) = delete;

 private:
  HKEY key_ = nullptr;
  std::vector<BYTE> saved_;
  std::vector<BYTE> acl_;
};

struct DeniedRow {
  const char* name;
  DWORD type;
  DWORD wanted;
  bool withManager;
  TDRESULT result;
};

// A setting that nobody may read is no setting: the stored 1 does not read as the default 0, so
// asking for 0 is no switch already made. Without a manager the library writes, which the key
// refuses as well; with one it sends no toggle whose direction it cannot know, and a USB write is
// refused before any reset. Nothing changes, and nothing reports success. Reading alone still
// reports the default.
TEST_F(Transports, RefusedReadIsNoSetting) {
  const DeniedRow rows[] = {
      {"modem off, no manager", TD_COMM_MODEM, 0, false, TDERR_SETTING_WRITE},
      {"modem on, no manager", TD_COMM_MODEM, 1, false, TDERR_SETTING_WRITE},
      {"usb off, no manager", TD_COMM_USB, 0, false, TDERR_SETTING_WRITE},
      {"modem off, manager running", TD_COMM_MODEM, 0, true, TDERR_NOT_CONFIRMED},
      {"modem on, manager running", TD_COMM_MODEM, 1, true, TDERR_NOT_CONFIRMED},
      {"local off, manager running", TD_COMM_LOCAL, 0, true, TDERR_NOT_CONFIRMED},
      {"usb off, manager running", TD_COMM_USB, 0, true, TDERR_SETTING_WRITE},
  };
  for (const DeniedRow& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    const Transport& transport = kTransports[row.type];
    settings_test::Prepare(Where::kUser, transport.section, transport.value,
                           Value(REG_DWORD, Dword(1)));
    std::unique_ptr<Standin> standin;
    if (row.withManager) {
      standin.reset(new Standin({"--menu=toggle"}));
      ASSERT_TRUE(standin->Running());
    }
    {
      QueryDenied denied(transport.section);
      EXPECT_EQ(TdSetCommStatus(row.type, row.wanted), row.result);
      DWORD status = kSentinel;
      EXPECT_EQ(TdGetCommStatus(row.type, &status), TD_OK);
      EXPECT_EQ(status, transport.fallback);
    }
    settings_test::ExpectStored(transport.section, transport.value, Value(REG_DWORD, Dword(1)));
    if (standin) {
      EXPECT_EQ(standin->Messages(), Lines{}) << "sent to the manager blind";
    }
  }
}

// Reads refused while writes are not, through the registry's double: the switch goes on as for a
// setting that is not as asked, and only a read-back that is not refused confirms it.
TEST_F(Transports, RefusedReadIsWrittenAndConfirmedOnlyByAReadBack) {
  struct Row {
    const char* name;
    DWORD type;
    bool readBackRefused;  // else only the first read and the look at why it failed
    TDRESULT result;
  };
  const Row rows[] = {
      {"modem, read-back refused too", TD_COMM_MODEM, true, TDERR_NOT_CONFIRMED},
      {"modem, read back", TD_COMM_MODEM, false, TD_OK},
      {"usb, read-back refused too", TD_COMM_USB, true, TDERR_NOT_CONFIRMED},
      {"usb, read back", TD_COMM_USB, false, TD_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::DeleteManagerSettings();
    const Transport& transport = kTransports[row.type];
    settings_test::Prepare(Where::kUser, transport.section, transport.value,
                           Value(REG_DWORD, Dword(1)));
    {
      RegistryDouble registry;
      registry.Refuse(RegistryCall::kOpen, ERROR_ACCESS_DENIED, 1,
                      row.readBackRefused ? RegistryDouble::kFromThenOn : 2);
      EXPECT_EQ(TdSetCommStatus(row.type, 0), row.result);
      // Each refused read is looked at once more; the write creates its key.
      EXPECT_EQ(registry.CallsOf(RegistryCall::kOpen), row.readBackRefused ? 4 : 3);
      EXPECT_EQ(registry.CallsOf(RegistryCall::kSet), 1);
      EXPECT_EQ(registry.OpenKeys(), 0);
    }
    settings_test::ExpectStored(transport.section, transport.value, Value(REG_DWORD, Dword(0)));
  }
}

// Every value under the per-user settings root, as "section\\name".
void CollectValues(HKEY key, const std::string& section, Lines* values) {
  char name[512];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    values->push_back(section + "\\" + name);
  }
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    HKEY subkey = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &subkey) != ERROR_SUCCESS) continue;
    CollectValues(subkey, section.empty() ? name : section + "\\" + name, values);
    RegCloseKey(subkey);
  }
}

Lines UserValues() {
  Lines values;
  HKEY root = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Elmstead Labs\\Orvin Vozuzed", 0, KEY_READ,
                    &root) == ERROR_SUCCESS) {
    CollectValues(root, "", &values);
    RegCloseKey(root);
  }
  return values;
}

// The first allocations of TextBuffer blocks refused; later ones are granted, so that a name can
// come out with its first pieces missing.
void RefuseFirstAllocations(MemoryDouble& memory, int refusals) {
  memory.Refuse(MemoryCall::kAllocate, ERROR_NOT_ENOUGH_MEMORY, 1, refusals);
}

// However many of the first allocations fail, the USB state is read and written under its own
// section or not at all: the chained text operations drop the failures, and a name with pieces
// missing would be another key.
TEST_F(Transports, UsbSectionWithPiecesMissingIsNeitherReadNorWritten) {
  const std::string usbState = std::string(kUsbSection) + "\\State";
  const DWORD one = 1, decoy = 7;
  const char* decoys[] = {"", "Transports", "TransportUSB", "USB", "Transports\\Transport"};
  for (int refusals = 0; refusals <= 6; ++refusals) {
    SCOPED_TRACE(refusals);
    test_support::DeleteManagerSettings();
    TDRESULT result;
    {
      MemoryDouble memory;
      RefuseFirstAllocations(memory, refusals);
      result = TdSetCommStatus(TD_COMM_USB, TD_COMM_ON);
    }
    if (result == TD_OK) {
      EXPECT_EQ(UserValues(), Lines{usbState});
    } else {
      EXPECT_EQ(result, TDERR_SETTING_WRITE);
      EXPECT_EQ(UserValues(), Lines{});
    }

    test_support::DeleteManagerSettings();
    test_support::SetUserValue(kUsbSection, "State", REG_DWORD, &one, sizeof one);
    for (const char* section : decoys) {
      test_support::SetUserValue(section, "State", REG_DWORD, &decoy, sizeof decoy);
    }
    DWORD status = kSentinel;
    {
      MemoryDouble memory;
      RefuseFirstAllocations(memory, refusals);
      EXPECT_EQ(TdGetCommStatus(TD_COMM_USB, &status), TD_OK);
    }
    EXPECT_TRUE(status == 1 || status == 0) << status;
  }
}

// Before the first process attach there is no singleton to run the work on.
TEST(TransportsBeforeAttach, ReportNotRunningAfterTheArgumentChecks) {
  ASSERT_EQ(frame::Manager(), nullptr);
  test_support::DeleteManagerSettings();
  DWORD status = kSentinel;
  EXPECT_EQ(TdGetCommStatus(TD_COMM_LOCAL, &status), TDERR_NOT_RUNNING);
  EXPECT_EQ(status, kSentinel);
  EXPECT_EQ(TdSetCommStatus(TD_COMM_MODEM, TD_COMM_ON), TDERR_NOT_RUNNING);
  EXPECT_EQ(TdGetCommStatus(5, &status), TDERR_BAD_TYPE);
  EXPECT_EQ(TdGetCommStatus(TD_COMM_LOCAL, nullptr), TDERR_NULL_POINTER);
  EXPECT_EQ(TdSetCommStatus(TD_COMM_LOCAL, 2), TDERR_BAD_COMM_STATUS);
  EXPECT_FALSE(test_support::UserKeyExists(""));
}

}  // namespace
}  // namespace settings_test
