// Every setting the library reads, stored with random types, sizes and contents (terminated or
// not, and at the sizes around the library's buffers), then read and switched through the
// exports. Every result is one of the library's codes; where the outcome follows from the stored
// value alone (absent, a number of four bytes, a type that no reader accepts) it is checked
// exactly, and a value that the library must not replace is compared byte for byte afterwards.
// Run also under Wine's heap checking.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "manager_link/manager_window.h"
#include "registry_fixture.h"
#include "seeded_random.h"
#include "standin.h"
#include "tdapi.h"
#include "wait_double.h"

namespace {

using reliability::SeededRandom;

using known::kMachineRoot;
using known::kUserRoot;

struct Setting {
  bool machine;
  const char* section;
  const char* name;
  int transport;  // -1: the manager's path
  DWORD fallback;
};

const Setting kSettings[] = {
    {false, known::kCoreSection, known::kPathValue, -1, 0},
    {true, known::kCoreSection, known::kPathValue, -1, 0},
    {false, known::kManagerSection, known::kLocalValue, 0, 1},
    {false, known::kManagerSection, known::kModemValue, 1, 0},
    {false, known::kManagerSection, known::kNetworkValue, 2, 0},
    {false, known::kManagerSection, known::kInfraredValue, 3, 0},
    {false, known::kUsbSection, known::kUsbValue, 4, 0},
};
constexpr int kSettingCount = static_cast<int>(sizeof kSettings / sizeof kSettings[0]);

const DWORD kBoundarySizes[] = {0, 1, 3, 4, 5, 15, 16, 17, 511, 512, 513};
const DWORD kTypes[] = {
    REG_NONE,     REG_SZ,    REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN,
    REG_MULTI_SZ, REG_QWORD, REG_SZ,        REG_DWORD};

// The names are plain ASCII: each byte is its own wide character.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

HKEY Root(const Setting& s) { return s.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
// The machine-wide settings in the manager's view, where the library reads them.
REGSAM View(const Setting& s) { return s.machine ? known::kMachineView : 0; }
std::wstring KeyPath(const Setting& s) {
  std::string root = s.machine ? kMachineRoot : kUserRoot;
  return std::wstring(root.begin(), root.end()) + Wide(s.section);
}

// The wide key path and value name of each setting of kSettings, made once: the cases use them
// thousands of times, and under heap checking each allocation walks the whole heap.
struct WideNames {
  std::wstring path;
  std::wstring name;
};
const WideNames& NamesOf(const Setting& s) {
  static const std::vector<WideNames> names = [] {
    std::vector<WideNames> all;
    for (const Setting& each : kSettings) all.push_back({KeyPath(each), Wide(each.name)});
    return all;
  }();
  return names[static_cast<size_t>(&s - kSettings)];
}

// A stored value as the registry keeps it, without any conversion.
struct Raw {
  bool exists = false;
  DWORD type = 0;
  std::string data;
  bool operator==(const Raw& o) const {
    return exists == o.exists && (!exists || (type == o.type && data == o.data));
  }
};

// How a failed comparison shows a value: its type and its bytes in hex, or that it is absent.
void PrintTo(const Raw& raw, std::ostream* out) {
  if (!raw.exists) {
    *out << "(no value)";
    return;
  }
  *out << "type " << raw.type << ", " << raw.data.size() << " bytes:";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char byte : raw.data) *out << ' ' << kHex[byte >> 4] << kHex[byte & 15];
}

// The REG_DWORD a successful switch stores.
Raw StoredNumber(DWORD value) {
  Raw raw;
  raw.exists = true;
  raw.type = REG_DWORD;
  raw.data.assign(reinterpret_cast<const char*>(&value), sizeof value);
  return raw;
}

Raw ReadRaw(const Setting& s) {
  Raw raw;
  HKEY key;
  const WideNames& names = NamesOf(s);
  if (RegOpenKeyExW(Root(s), names.path.c_str(), 0, KEY_READ | View(s), &key) != ERROR_SUCCESS) {
    return raw;
  }
  DWORD size = 0;
  if (RegQueryValueExW(key, names.name.c_str(), nullptr, &raw.type, nullptr, &size) ==
      ERROR_SUCCESS) {
    raw.data.resize(size);
    raw.exists = RegQueryValueExW(key, names.name.c_str(), nullptr, &raw.type,
                                  reinterpret_cast<BYTE*>(&raw.data[0]), &size) == ERROR_SUCCESS;
    raw.data.resize(size);
  }
  RegCloseKey(key);
  return raw;
}

// What one case stored for one setting, as the generator chose it.
struct Stored {
  bool exists = false;
  DWORD type = 0;
  DWORD size = 0;
  bool wide = false;  // written through the wide API, bytes as they are
  DWORD number = 0;   // the first four bytes, for a four-byte number
};

// Contents: digits, signs and white space for the readers that convert text to a number,
// letters and path characters, high bytes; a terminator at the end, somewhere inside, or none.
std::string RandomBytes(SeededRandom& r, DWORD size) {
  static const char kChars[] = "0123456789-+  \tabcXYZ:\\/.\"";
  std::string data(size, '\0');
  uint32_t style = r.Below(4);
  for (DWORD i = 0; i < size; ++i) {
    if (style == 0) data[i] = static_cast<char>(r.Below(256));
    else if (style == 1) data[i] = kChars[r.Below(sizeof kChars - 1)];
    else if (style == 2) data[i] = static_cast<char>(r.Between(0x80, 0xFF));
    else data[i] = static_cast<char>(r.Between('0', '9'));
  }
  if (size != 0) {
    switch (r.Below(3)) {
      case 0: data[size - 1] = '\0'; break;
      case 1: data[r.Below(size)] = '\0'; break;
      default: break;  // no terminator
    }
  }
  return data;
}

// Names a case in failure messages: what was stored, and how.
std::string CaseLabel(int c, const Setting& s, const Stored& stored) {
  return std::string("case ") + std::to_string(c) + ", " + s.name + ", type " +
         std::to_string(stored.type) + ", " + std::to_string(stored.size) + " bytes" +
         (stored.wide ? " (wide)" : "");
}

Stored StoreRandom(SeededRandom& r, const Setting& s, std::map<DWORD, int>* sizes) {
  Stored stored;
  const WideNames& names = NamesOf(s);
  HKEY key;
  EXPECT_EQ(RegCreateKeyExW(Root(s), names.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | View(s),
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (r.Percent(25)) {
    RegDeleteValueW(key, names.name.c_str());
    RegCloseKey(key);
    return stored;
  }
  stored.exists = true;
  stored.type = r.Percent(10) ? 0x100 + r.Below(0xFF00) : r.Pick(kTypes);
  stored.size = r.Percent(60) ? r.Pick(kBoundarySizes) : r.Below(600);
  stored.wide = r.Percent(30);
  std::string data = RandomBytes(r, stored.size);
  if (stored.size >= 4) memcpy(&stored.number, data.data(), 4);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(data.data());
  LONG status = stored.wide
                    ? RegSetValueExW(key, names.name.c_str(), 0, stored.type, bytes, stored.size)
                    : RegSetValueExA(key, s.name, 0, stored.type, bytes, stored.size);
  EXPECT_EQ(status, ERROR_SUCCESS);
  RegCloseKey(key);
  ++(*sizes)[stored.size];
  return stored;
}

bool IsResultCode(TDRESULT r) { return r == TD_OK || (r >= 0x10000001 && r <= 0x1000000A); }

// The outcome of reading a stored transport when it follows from the stored value alone:
// absent, or of a type that no number reader accepts, reads as the default; a REG_DWORD of
// four bytes reads as itself; a REG_DWORD longer than four bytes fails to read and so gives
// the default. Text and short numbers are left to the converter.
bool KnownReading(const Stored& stored, DWORD fallback, DWORD* value) {
  if (!stored.exists || (stored.type != REG_SZ && stored.type != REG_DWORD)) {
    *value = fallback;
    return true;
  }
  if (stored.type == REG_DWORD && stored.size == 4) {
    *value = stored.number;
    return true;
  }
  if (stored.type == REG_DWORD && stored.size > 4) {
    *value = fallback;
    return true;
  }
  return false;
}

// Ends every process that this one started and returns how many there were.
int EndChildProcesses() {
  std::vector<DWORD> children = test_support::ChildProcessIds(nullptr);
  for (DWORD id : children) test_support::EndProcessById(id, 5000);
  return static_cast<int>(children.size());
}

class RegistryFuzz : public test_support::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // A random path is looked up from here: an empty directory of its own.
    GetCurrentDirectoryA(MAX_PATH, previousDirectory_);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    snprintf(directory_, sizeof directory_, "%stdapi-fuzz-%lu", temp, GetCurrentProcessId());
    CreateDirectoryA(directory_, nullptr);
    SetCurrentDirectoryA(directory_);
  }
  void TearDown() override {
    SetCurrentDirectoryA(previousDirectory_);
    RemoveDirectoryA(directory_);
    ManagerFixture::TearDown();
  }

  // The start waits give up at once, their clock running on by each pause, so that a random
  // path that did start something costs no two minutes.
  test_support::WaitDouble waits_{test_support::RealLooks()};
  char previousDirectory_[MAX_PATH] = {};
  char directory_[MAX_PATH] = {};
};

TEST_F(RegistryFuzz, EveryStoredShapeGivesAResultCodeAndKeepsWhatMayNotBeReplaced) {
  const char* casesText = getenv("TDAPI_FUZZ_CASES");
  const int cases = casesText != nullptr ? atoi(casesText) : 1500;
  SeededRandom random(reliability::FuzzSeed("stored settings", 0x5E7714C5));
  std::map<DWORD, int> sizes;
  std::map<TDRESULT, int> results;
  int calls = 0, checkedExactly = 0, failures = 0;

  for (int c = 0; c < cases && failures < 10; ++c) {
    Stored stored[kSettingCount];
    for (int k = 0; k < kSettingCount; ++k) stored[k] = StoreRandom(random, kSettings[k], &sizes);

    for (int k = 0; k < kSettingCount; ++k) {
      const Setting& s = kSettings[k];
      if (s.transport < 0) continue;
      SCOPED_TRACE(CaseLabel(c, s, stored[k]));
      DWORD status = 0xBDBDBDBD;
      TDRESULT r = TdGetCommStatus(s.transport, &status);
      ++calls;
      ++results[r];
      EXPECT_EQ(r, TD_OK);
      DWORD known = 0;
      const bool isKnown = KnownReading(stored[k], s.fallback, &known);
      if (isKnown) {
        EXPECT_EQ(status, known);
        ++checkedExactly;
      }

      // Switching: without a manager the library reads, writes a REG_DWORD unless the value is
      // already on or off as asked (on: any number but zero), and reads back. It never replaces
      // a value of another type.
      const DWORD wanted = random.Below(2);
      const Raw rawBefore = ReadRaw(s);
      r = TdSetCommStatus(s.transport, wanted);
      ++calls;
      ++results[r];
      EXPECT_TRUE(IsResultCode(r)) << std::hex << r;
      const Raw rawAfter = ReadRaw(s);
      const bool isNumber = stored[k].exists && stored[k].type == REG_DWORD;
      if (stored[k].exists && !isNumber) {
        EXPECT_EQ(rawAfter, rawBefore) << "case " << c << ", " << s.name << ": a value of type "
                                       << stored[k].type << " was replaced";
      }
      if (isKnown) {
        ++checkedExactly;
        if ((known != 0) == (wanted != 0)) {
          EXPECT_EQ(r, TD_OK);
          EXPECT_EQ(rawAfter, rawBefore)
              << "case " << c << ", " << s.name << ": a value that already matched was written";
        } else if (!stored[k].exists || isNumber) {
          EXPECT_EQ(r, TD_OK);
          EXPECT_EQ(rawAfter, StoredNumber(wanted)) << "case " << c << ", " << s.name;
        } else {
          EXPECT_EQ(r, TDERR_SETTING_WRITE);
        }
      } else if (stored[k].type == REG_SZ) {
        EXPECT_TRUE(r == TD_OK || r == TDERR_SETTING_WRITE) << std::hex << r;
      } else {
        EXPECT_EQ(r, TD_OK);
      }
    }

    // The manager's path: per user, then machine-wide. Nothing at either place is no path
    // error; the empty name then fails to start.
    TDRESULT r = TdSetAppStatus(TD_APP_START, 0x00011313);
    ++calls;
    ++results[r];
    EXPECT_TRUE(r == TDERR_PATH_READ || r == TDERR_LAUNCH_FAILED)
        << "case " << c << ": " << std::hex << r;
    if (!stored[0].exists && !stored[1].exists) {
      EXPECT_EQ(r, TDERR_LAUNCH_FAILED) << "case " << c;
      ++checkedExactly;
    }
    EXPECT_EQ(EndChildProcesses(), 0) << "case " << c << ": a stored path started a program";
    if (::testing::Test::HasFailure()) ++failures;
  }

  int stored = 0;
  for (const auto& entry : sizes) stored += entry.second;
  printf("[ cases    ] %d cases: %d values stored, %d export calls, %d outcomes checked exactly\n",
         cases, stored, calls, checkedExactly);
  printf("[ sizes    ]");
  for (DWORD size : kBoundarySizes) printf(" %lu:%d", size, sizes[size]);
  printf("\n[ results  ]");
  for (const auto& entry : results) printf(" 0x%lX:%d", entry.first, entry.second);
  printf("\n");
  EXPECT_EQ(manager_link::FindManagerWindow(), nullptr);
}

// The same shapes with a manager running: the four menu-command transports are switched by the
// manager's own toggle, USB by the library's write and a reset, and a start finds the window.
TEST_F(RegistryFuzz, EveryStoredShapeWithAManagerRunningGivesAResultCode) {
  const char* casesText = getenv("TDAPI_FUZZ_CASES");
  const int cases = casesText != nullptr ? atoi(casesText) / 5 : 300;
  SeededRandom random(reliability::FuzzSeed("stored settings, manager running", 0x5E7714C6));
  test_support::Standin standin;
  ASSERT_TRUE(standin.Running());
  std::map<DWORD, int> sizes;
  int calls = 0;
  for (int c = 0; c < cases && !::testing::Test::HasFailure(); ++c) {
    Stored stored[kSettingCount];
    for (int k = 0; k < kSettingCount; ++k) stored[k] = StoreRandom(random, kSettings[k], &sizes);
    for (int k = 0; k < kSettingCount; ++k) {
      const Setting& s = kSettings[k];
      if (s.transport < 0) continue;
      SCOPED_TRACE(CaseLabel(c, s, stored[k]));
      DWORD status = 0xBDBDBDBD, known = 0;
      EXPECT_EQ(TdGetCommStatus(s.transport, &status), TD_OK);
      if (KnownReading(stored[k], s.fallback, &known)) {
        EXPECT_EQ(status, known);
      }
      TDRESULT r = TdSetCommStatus(s.transport, random.Below(2));
      EXPECT_TRUE(r == TD_OK || r == TDERR_NOT_CONFIRMED || r == TDERR_SETTING_WRITE)
          << std::hex << r;
      calls += 2;
    }
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, 0), TD_OK) << "case " << c;
    ++calls;
  }
  EXPECT_TRUE(standin.Running());
  EXPECT_EQ(TdCheckApiStatus(), TD_OK);
  EXPECT_EQ(EndChildProcesses(), 1) << "a start launched a second manager";  // the stand-in itself
  printf("[ cases    ] %d cases with a manager running, %d export calls\n", cases, calls);
}

}  // namespace
