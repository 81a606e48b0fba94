// The registry primitives (ReadUserString, ReadMachineString, ReadUserNumber, WriteUserNumber)
// through the settings store's registry seam, against their rules: stored values of every type
// and size, names and sizes at and beyond their bounds, null pointers, buffers of exactly the
// size given (so that a write past one shows), refused registry calls, and another writer
// changing the value between two queries of one primitive. Every key opened through the seam
// is closed once. Without refusals and writers the outcome is worked out from the rules and the
// platform's answers and must be the same; with them it must be one the rules allow.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "manager_names.h"
#include "number_rule.h"
#include "registry_double.h"
#include "settings/settings_store.h"

namespace {

using fuzz::Finding;
using fuzz::Shown;

// The store codes as the rules give them, independent of the library's names.
constexpr LONG kOk = 0, kNull = -1, kSize = -2, kType = -3, kFailed = -5, kBadValue = -6,
               kBadSection = -7;

constexpr int kLongestName = 260;

// The kinds of registry call a run may have refused: all but the close.
constexpr unsigned kRefusableKinds = 5;

using test_support::RegistryCall;

// ---- The seam's double (tests/support), with one kind refused from its nth call on and a writer
// that changes the value before a chosen query; what a run needs to know of it afterwards.
struct Ledger {
  test_support::RegistryDouble registry;
  bool refuses = false;
  RegistryCall refuseKind = RegistryCall::kOpen;
  bool wrote = false;  // the writer stored
  bool heapRefused = false;

  // A call was refused.
  bool Refused() const { return registry.RefusedCalls() != 0; }
};

// ---- Names.

std::string Name(fuzz::Input& in, const char* usual) {
  switch (in.Below(6)) {
    case 0: return in.Text(kLongestName + 2);
    case 1:
      return std::string(static_cast<size_t>(in.Between(kLongestName - 1, kLongestName + 1)), 'n');
    case 2: return std::string("Trans\\ports\\") + in.Text(8);
    default: return usual;
  }
}

bool ValidName(const char* name) {
  return name != nullptr && *name != '\0' && std::strlen(name) <= static_cast<size_t>(kLongestName);
}

// ---- What the platform answers, asked directly (not through the seam).

struct Answer {
  LONG open = ERROR_SUCCESS;
  bool present = false;
  shim::StoredValue value;
};

Answer Ask(HKEY root, const std::string& path, const std::string& name) {
  Answer a;
  HKEY key = nullptr;
  a.open = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
  if (a.open == ERROR_SUCCESS) {
    RegCloseKey(key);
    a.present = shim::FindValue(root, path, name, &a.value);
  }
  return a;
}

// ---- The readers' rules.

struct StringOutcome {
  LONG code;
  DWORD size;          // the caller's size afterwards
  std::string buffer;  // what the buffer holds up to its first zero byte (code 0 and kType)
  bool written;        // whether the buffer is written at all
};

// The bytes a zero-terminated copy of a REG_SZ value needs.
DWORD Terminated(const std::string& data) {
  if (data.empty()) return 1;
  return data.back() == '\0' ? static_cast<DWORD>(data.size())
                             : static_cast<DWORD>(data.size() + 1);
}

StringOutcome StringRule(const Answer& a, bool buffer, const DWORD* size, const char* fallback) {
  const DWORD entry = size != nullptr ? *size : 0;
  if (a.open == ERROR_SUCCESS) {
    if (size == nullptr) return {kNull, 0, "", false};
    if (!a.present) {
      if (!buffer) return {kSize, entry, "", false};
    } else {
      const std::string& data = a.value.data;
      const bool sz = a.value.type == REG_SZ;
      // The query succeeds when it is asked for the size only or when the data fits.
      const bool succeeds = !buffer || entry >= data.size();
      if (succeeds && !sz) return {kType, entry, data, buffer};
      if (!buffer || !succeeds) {
        return {kSize, sz ? Terminated(data) : static_cast<DWORD>(data.size()), "", buffer};
      }
      const DWORD needed = Terminated(data);
      if (needed > entry) return {kSize, needed, "", true};
      return {kOk, needed, data.substr(0, data.find('\0')), true};
    }
  } else if (a.open != ERROR_FILE_NOT_FOUND) {
    return {kFailed, entry, "", false};
  }
  if (size == nullptr || !buffer || fallback == nullptr) return {kNull, entry, "", false};
  const DWORD needed = static_cast<DWORD>(std::strlen(fallback) + 1);
  if (static_cast<LONG>(entry) < static_cast<LONG>(needed)) return {kSize, needed, "", false};
  return {kOk, needed, fallback, true};
}

struct NumberOutcome {
  LONG code;
  DWORD number;
};

NumberOutcome NumberRule(const Answer& a, bool result, DWORD fallback) {
  if (a.open == ERROR_FILE_NOT_FOUND || (a.open == ERROR_SUCCESS && !a.present)) {
    return result ? NumberOutcome{kOk, fallback} : NumberOutcome{kNull, 0};
  }
  if (a.open != ERROR_SUCCESS) return {kFailed, 0};
  const std::string& data = a.value.data;
  const DWORD type = a.value.type;
  if (data.size() > 4) {
    if (type != REG_SZ || data.size() > 16) return {kFailed, 0};
  } else if (type == REG_DWORD) {
    DWORD n = 0;
    std::memcpy(&n, data.data(), data.size());
    return result ? NumberOutcome{kOk, n} : NumberOutcome{kNull, 0};
  } else if (type != REG_SZ) {
    return {kType, 0};
  }
  return result ? NumberOutcome{kOk, fuzz::NumberByRule(data)} : NumberOutcome{kNull, 0};
}

// ---- One run.

struct Run {
  HKEY root;
  const char* prefix;
  std::string section, value;
  const char* sectionArg;
  const char* valueArg;
  std::string path;  // the key path the primitive builds
};

shim::StoredValue RandomValue(fuzz::Input& in) {
  static const DWORD kTypes[] = {REG_SZ,        REG_SZ,     REG_SZ,       REG_DWORD, REG_DWORD,
                                 REG_EXPAND_SZ, REG_BINARY, REG_MULTI_SZ, REG_NONE,  REG_QWORD};
  shim::StoredValue v;
  v.type = in.Pick(kTypes);
  switch (in.Below(4)) {
    case 0: {
      const DWORD n = in.Any<DWORD>();
      v.data.assign(reinterpret_cast<const char*>(&n), sizeof n);
      v.data.resize(static_cast<size_t>(in.Between(0, 8)), '\0');
      break;
    }
    case 1: {
      // A number as text: white space, a sign, digits, and what may follow.
      static const char* const kParts[] = {" ", "\t", "-", "+", "0", "42", "4294967296", "x", "7"};
      const int parts = in.Between(0, 6);
      for (int i = 0; i < parts; ++i) v.data += in.Pick(kParts);
      if (in.Flag()) v.data += '\0';
      break;
    }
    default:
      v.data = in.Text(600);
      if (in.Flag()) v.data += '\0';
      break;
  }
  return v;
}

void CheckClosed(const Ledger& ledger, const char* what) {
  if (ledger.registry.OpenKeys() != 0) {
    Finding("%s: %d keys left open", what, ledger.registry.OpenKeys());
  }
  if (shim::OpenKeys() != 0) Finding("%s: %d keys left open", what, shim::OpenKeys());
}

void ReadString(fuzz::Input& in, const Run& run, Ledger& ledger) {
  const Answer before = Ask(run.root, run.path, run.value);
  // Sizes around the value's, zero, and ones that read as negative.
  DWORD entry;
  switch (in.Below(4)) {
    case 0:
      entry = static_cast<DWORD>(before.value.data.size()) + static_cast<DWORD>(in.Between(-2, 2));
      break;
    case 1: entry = static_cast<DWORD>(in.Length(700)); break;
    case 2: entry = in.Flag() ? 0x80000000u : 0xFFFFFFFFu; break;
    default: entry = 0; break;
  }
  const bool hugeSize = entry > 4096;
  // A buffer of exactly the size given; none with a size no buffer could have, unless the key
  // is missing, where the size is only compared.
  const bool withBuffer = in.Below(5) != 0 && (!hugeSize || before.open == ERROR_FILE_NOT_FOUND);
  const size_t bufferBytes = hugeSize ? 8 : entry;
  std::unique_ptr<char[]> buffer(withBuffer ? new char[bufferBytes != 0 ? bufferBytes : 1]
                                            : nullptr);
  if (withBuffer) std::memset(buffer.get(), 0xBD, bufferBytes);
  const std::string fallbackText = in.Text(40);
  const char* fallback = in.Below(6) != 0 ? fallbackText.c_str() : nullptr;
  const bool sizeNull = in.Below(10) == 0;
  DWORD size = entry;

  const LONG code = (run.root == HKEY_CURRENT_USER ? settings::ReadUserString
                                                   : settings::ReadMachineString)(
      run.sectionArg, run.valueArg, buffer.get(), sizeNull ? nullptr : &size, fallback, nullptr);
  CheckClosed(ledger, "a string read");

  if (!ValidName(run.sectionArg) || !ValidName(run.valueArg)) {
    const LONG expected = !ValidName(run.sectionArg) ? kBadSection : kBadValue;
    if (code != expected || size != entry || ledger.registry.CallsOf(RegistryCall::kOpen) != 0) {
      Finding("bad names: code %d (rule %d), size %u of %u, %d opens", code, expected, size, entry,
              ledger.registry.CallsOf(RegistryCall::kOpen));
    }
    return;
  }

  const std::string held = withBuffer
                               ? std::string(buffer.get(), strnlen(buffer.get(), bufferBytes))
                               : "";
  // Whatever happened on the way: the text and its terminator within the size, and the size the
  // bytes stored (a value may hold zero bytes of its own before its end).
  if (code == kOk && (!withBuffer || size == 0 || size > entry || buffer[size - 1] != '\0' ||
                      held.size() >= size)) {
    Finding("string read 0: size %u of %u, text %s", size, entry, Shown(held).c_str());
  }
  if (code == kType && size != entry)
    Finding("wrong type with the size changed: %u of %u", size, entry);

  const bool heapRefused = ledger.heapRefused;
  if (ledger.Refused()) return;
  if (ledger.wrote) {
    // The writer stored before the query that measures a text that did not fit: the size
    // asked for is enough for the text as the first query found it.
    const DWORD first = static_cast<DWORD>(before.value.data.size());
    if (code != kSize || (size != first && size != first + 1)) {
      Finding("string read with another writer: code %d, size %u for %u bytes", code, size, first);
    }
    return;
  }
  const StringOutcome rule = StringRule(before, withBuffer, sizeNull ? nullptr : &entry, fallback);
  // Without a block to look at the text in, one more byte is always asked for.
  const bool sizeAllowed = size == rule.size || (heapRefused && rule.code == kSize &&
                                                 size == before.value.data.size() + 1);
  bool textAllowed = true;
  if (rule.code == kOk) textAllowed = held == rule.buffer;
  if (rule.code == kType && withBuffer) {
    textAllowed = std::memcmp(buffer.get(), rule.buffer.data(), rule.buffer.size()) == 0;
  }
  if (code != rule.code || (!sizeNull && !sizeAllowed) || !textAllowed) {
    Finding(
        "string read of %s (type %u, %zu bytes, open %d) with size %u%s, fallback %s: "
        "code %d size %u text %s; the rules say code %d size %u text %s",
        Shown(before.value.data).c_str(), before.value.type, before.value.data.size(), before.open,
        entry, withBuffer ? "" : " and no buffer", fallback ? Shown(fallback).c_str() : "null",
        code, size, Shown(held).c_str(), rule.code, rule.size, Shown(rule.buffer).c_str());
  }
  if (withBuffer && !rule.written) {
    for (size_t i = 0; i < bufferBytes; ++i) {
      if (static_cast<unsigned char>(buffer[i]) != 0xBD) {
        Finding("the buffer was written on code %d", code);
      }
    }
  }
}

void ReadNumber(fuzz::Input& in, const Run& run, Ledger& ledger) {
  const Answer before = Ask(run.root, run.path, run.value);
  const DWORD fallback = in.Any<DWORD>();
  const bool resultNull = in.Below(8) == 0;
  const DWORD untouched = 0xA5A5A5A5u;
  DWORD result = untouched;
  const LONG code = settings::ReadUserNumber(run.sectionArg, run.valueArg,
                                             resultNull ? nullptr : &result, fallback);
  CheckClosed(ledger, "a number read");
  if (code != kOk && result != untouched) Finding("number read %d changed the result", code);
  if (!ValidName(run.sectionArg) || !ValidName(run.valueArg)) {
    const LONG expected = !ValidName(run.sectionArg) ? kBadSection : kBadValue;
    if (code != expected) Finding("bad names: code %d, the rules %d", code, expected);
    return;
  }
  if (ledger.Refused()) return;
  // The writer stores before the second query: that query's value decides.
  NumberOutcome rule = NumberRule(before, !resultNull, fallback);
  if (ledger.wrote) {
    const Answer after = Ask(run.root, run.path, run.value);
    if (!(before.present && before.value.type == REG_SZ && before.value.data.size() > 4)) return;
    if (!after.present || after.value.data.size() > 16) {
      rule = {kFailed, 0};
    } else if (after.value.type == REG_SZ) {
      rule = resultNull ? NumberOutcome{kNull, 0}
                        : NumberOutcome{kOk, fuzz::NumberByRule(after.value.data)};
    } else if (after.value.type == REG_DWORD) {
      if (after.value.data.size() > 4) {
        rule = {kFailed, 0};
      } else {
        DWORD n = 0;
        std::memcpy(&n, after.value.data.data(), after.value.data.size());
        rule = resultNull ? NumberOutcome{kNull, 0} : NumberOutcome{kOk, n};
      }
    } else {
      rule = {kType, 0};
    }
  }
  if (code != rule.code || (code == kOk && result != rule.number)) {
    Finding("number read of %s (type %u, open %d)%s: code %d number %u; the rules say %d and %u",
            Shown(before.value.data).c_str(), before.value.type, before.open,
            ledger.wrote ? " with another writer" : "", code, result, rule.code, rule.number);
  }
}

void WriteNumber(fuzz::Input& in, const Run& run, Ledger& ledger) {
  const bool existed = shim::KeyExists(run.root, run.path);
  const Answer before = Ask(run.root, run.path, run.value);
  // The keys above the section's that exist, which nothing may take away.
  const DWORD number = in.Any<DWORD>();
  const LONG code = settings::WriteUserNumber(run.sectionArg, run.valueArg, number);
  CheckClosed(ledger, "a number write");
  if (!ValidName(run.sectionArg) || !ValidName(run.valueArg)) {
    const LONG expected = !ValidName(run.sectionArg) ? kBadSection : kBadValue;
    if (code != expected || ledger.registry.CallsOf(RegistryCall::kCreate) != 0)
      Finding("bad names: code %d", code);
    return;
  }
  shim::StoredValue after;
  const bool present = shim::FindValue(run.root, run.path, run.value, &after);
  const std::string written(reinterpret_cast<const char*>(&number), sizeof number);
  if (code == kOk && !(present && after.type == REG_DWORD && after.data == written)) {
    Finding("number write 0, but the value is %s of type %u", Shown(after.data).c_str(),
            after.type);
  }
  if (existed && !shim::KeyExists(run.root, run.path)) {
    Finding("a key that existed was deleted (code %d)", code);
  }
  if (code != kOk) {
    const bool same = present == before.present && (!present || (after.type == before.value.type &&
                                                                 after.data == before.value.data));
    if (!same) Finding("number write %d changed the value", code);
  }
  // A key that this call made is taken back when the write fails, unless that is refused too.
  const bool removalRefused = ledger.refuses && ledger.refuseKind == RegistryCall::kRemove &&
                              ledger.Refused();
  if (code == kFailed && !existed && shim::KeyExists(run.root, run.path) && !removalRefused) {
    Finding("the key made by a failed write stays");
  }
  if (ledger.Refused()) return;
  LONG rule = kOk;
  if (before.open != ERROR_SUCCESS && before.open != ERROR_FILE_NOT_FOUND) {
    // A path the registry refuses can be neither opened nor made.
    rule = kFailed;
  } else if (before.present && before.value.type != REG_DWORD) {
    rule = kType;
  }
  if (code != rule) {
    Finding("number write over %s (type %u): code %d, the rules %d",
            Shown(before.value.data).c_str(), before.value.type, code, rule);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::Input in(data, size);
  shim::SetCodePage(fuzz::CodePageOf(in));
  shim::ClearRegistry();

  Run run;
  const unsigned primitive = in.Below(4);  // user string, machine string, number read, write
  run.root = primitive == 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  run.prefix = primitive == 1 ? manager_names::kMachinePrefix : manager_names::kUserPrefix;
  run.section = Name(in,
                     primitive < 2 ? manager_names::kCoreSection : manager_names::kManagerSection);
  run.value = Name(in, primitive < 2 ? manager_names::kManagerPathValue
                                     : manager_names::kTransports[TD_COMM_MODEM].value);
  run.sectionArg = in.Below(16) == 0 ? nullptr : run.section.c_str();
  run.valueArg = in.Below(16) == 0 ? nullptr : run.value.c_str();
  run.path = std::string(run.prefix) + run.section;

  // What is stored: the key or not, the value or not, and a key under it sometimes.
  const unsigned stored = in.Below(4);
  if (stored >= 1) shim::CreateKey(run.root, run.path);
  if (stored >= 2) {
    const shim::StoredValue v = RandomValue(in);
    shim::StoreValue(run.root, run.path, run.value, v.type, v.data);
  }
  if (stored == 3 && in.Flag()) shim::CreateKey(run.root, run.path + "\\Below");

  Ledger ledger;
  ledger.registry.CheckKeys();
  ledger.refuses = in.Below(4) == 0;
  if (ledger.refuses) {
    ledger.refuseKind = static_cast<RegistryCall>(in.Below(kRefusableKinds));
    const int from = in.Between(1, 3);
    static const LONG kErrors[] = {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
                                   ERROR_OUTOFMEMORY, ERROR_INVALID_HANDLE};
    ledger.registry.Refuse(ledger.refuseKind, in.Pick(kErrors), from);
  }
  const bool writer = in.Below(4) == 0;
  if (writer) {
    const int before = in.Between(2, 3);
    const bool deletes = in.Below(5) == 0;
    const shim::StoredValue value = RandomValue(in);
    ledger.registry.BeforeQuery(before, [&ledger, &run, deletes, value] {
      ledger.wrote = true;
      if (deletes) {
        RegDeleteKeyA(run.root, run.path.c_str());
        shim::CreateKey(run.root, run.path);  // the key again, without the value
      } else {
        shim::StoreValue(run.root, run.path, run.value, value.type, value.data);
      }
    });
  }
  ledger.heapRefused = in.Below(16) == 0;
  shim::RefuseHeap(ledger.heapRefused);

  switch (primitive) {
    case 0:
    case 1: ReadString(in, run, ledger); break;
    case 2: ReadNumber(in, run, ledger); break;
    default: WriteNumber(in, run, ledger); break;
  }
  shim::RefuseHeap(false);
  return 0;
}
