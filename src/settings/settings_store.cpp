#include "settings/settings_store.h"

#include <string.h>
#include <wchar.h>

#include "settings/key_path.h"
#include "settings/number_text.h"
#include "settings/registry_calls.h"
#include "settings/scoped_key.h"

namespace settings {
namespace {

// Room for a number stored as text: 15 digits and a terminator, or 16 digits without one.
constexpr DWORD kNumberTextSize = 16;

// The common start of every primitive: both names checked, section first.
LONG CheckNames(const char* section, const char* valueName) {
  if (!IsValidName(section)) return kStoreBadSection;
  if (!IsValidName(valueName)) return kStoreBadValueName;
  return kStoreOk;
}

// The query of a value in the character type of the text read: 8-bit text in the ANSI code
// page, or wide text as the registry keeps it.
LONG QueryText(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  return CurrentRegistryCalls().query(key, name, type, data, size);
}
LONG QueryText(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
  return CurrentRegistryCalls().queryWide(key, name, type, data, size);
}

size_t TextLength(const char* text) { return strlen(text); }
size_t TextLength(const wchar_t* text) { return wcslen(text); }

// The characters that bytes of data make, a last half character counted whole.
template <typename Char>
DWORD Characters(DWORD bytes) {
  return bytes / sizeof(Char) + (bytes % sizeof(Char) != 0 ? 1 : 0);
}

// The characters a zero-terminated copy of a REG_SZ value of dataSize bytes needs. Only the
// data tells whether its last character is the terminator, so it is read into a block of its
// own; when that fails, one more character is always enough.
template <typename Char>
DWORD TerminatedSize(HKEY key, const Char* valueName, DWORD dataSize) {
  const DWORD characters = Characters<Char>(dataSize);
  if (dataSize == 0) return 1;
  HANDLE heap = GetProcessHeap();
  Char* data = static_cast<Char*>(HeapAlloc(heap, 0, characters * sizeof(Char)));
  if (data == nullptr) return characters + 1;
  DWORD type = REG_NONE;
  DWORD received = dataSize;
  LONG status = QueryText(key, valueName, &type, reinterpret_cast<BYTE*>(data), &received);
  bool terminated = status == ERROR_SUCCESS && received == dataSize &&
                    dataSize % sizeof(Char) == 0 && data[characters - 1] == 0;
  HeapFree(heap, 0, data);
  return terminated ? characters : characters + 1;
}

// Ends a REG_SZ value of received characters, read into a buffer of capacity characters, with
// its terminator. A value that filled the buffer without one does not fit: the buffer's last
// character becomes the terminator so that no unterminated text is left there, and one more
// character is asked for.
template <typename Char>
LONG TerminateText(Char* buffer, DWORD capacity, DWORD received, DWORD* size) {
  if (received > capacity) received = capacity;
  bool terminated = received > 0 && buffer[received - 1] == 0;
  DWORD needed = terminated ? received : received + 1;
  *size = needed;
  if (needed > capacity) {
    if (capacity > 0) buffer[capacity - 1] = 0;
    return kStoreBufferSize;
  }
  if (!terminated) buffer[received] = 0;
  return kStoreOk;
}

template <typename Char>
LONG DeliverFallbackText(Char* buffer, DWORD* size, const Char* fallback) {
  if (size == nullptr || buffer == nullptr || fallback == nullptr) return kStoreNullPointer;
  DWORD needed = static_cast<DWORD>(TextLength(fallback)) + 1;
  LONG available = static_cast<LONG>(*size);
  *size = needed;
  if (available < static_cast<LONG>(needed)) return kStoreBufferSize;
  memcpy(buffer, fallback, needed * sizeof(Char));
  return kStoreOk;
}

LONG DeliverFallbackNumber(DWORD* result, DWORD fallback) {
  if (result == nullptr) return kStoreNullPointer;
  *result = fallback;
  return kStoreOk;
}

// The number that a successful query delivered as received bytes of the given type: a number
// as it stands, a text converted. The text need not be terminated: only the bytes received are
// read. Bytes of any other type are never taken for a number.
LONG NumberFromData(DWORD type, const void* data, DWORD received, DWORD* result) {
  if (type == REG_DWORD) {
    if (received > sizeof(DWORD)) return kStoreFailed;
    if (result == nullptr) return kStoreNullPointer;
    DWORD number = 0;
    memcpy(&number, data, received);
    *result = number;
    return kStoreOk;
  }
  if (type == REG_SZ) {
    if (result == nullptr) return kStoreNullPointer;
    *result = NumberFromText(static_cast<const char*>(data), received);
    return kStoreOk;
  }
  return kStoreWrongType;
}

// The value name as the query of a Char text takes it: as it is, or in wide characters.
template <typename Char>
class QueryName;

template <>
class QueryName<char> {
 public:
  explicit QueryName(const char* name) : name_(name) {}
  const char* Get() const { return name_; }

 private:
  const char* name_;
};

template <>
class QueryName<wchar_t> {
 public:
  // name is a valid name: at most kMaxNameLength bytes, which make no more characters.
  explicit QueryName(const char* name) {
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, name_, kMaxNameLength + 1) == 0) name_[0] = 0;
  }
  const wchar_t* Get() const { return name_; }

 private:
  wchar_t name_[kMaxNameLength + 1];
};

// The caller's size in characters, as far as the registry can count it in bytes.
template <typename Char>
DWORD Capacity(DWORD size) {
  constexpr DWORD kLargest = 0xFFFFFFFF / sizeof(Char);
  return size <= kLargest ? size : kLargest;
}

// What a query that found the value met there.
template <typename Char>
void ReportFound(LONG status, DWORD type, DWORD working, FoundValue* found) {
  found->status = status;
  if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    found->type = type;
    found->size = Characters<Char>(working);
  }
}

// The string read of both roots, in bytes (char) or in wide characters (wchar_t): *size and
// the sizes reported count characters of the text read.
template <typename Char>
LONG ReadString(Root root, const char* section, const char* valueName, Char* buffer, DWORD* size,
                const Char* fallback, FoundValue* found) {
  FoundValue unreported;
  if (found == nullptr) found = &unreported;
  *found = FoundValue();
  LONG code = CheckNames(section, valueName);
  if (code != kStoreOk) return code;
  KeyPath path(root, section);
  const QueryName<Char> name(valueName);

  ScopedKey key;
  LONG status = CurrentRegistryCalls().open(RootHive(root), path.Text(), KEY_READ | RootView(root),
                                            key.Receive());
  found->status = status;
  if (status == ERROR_SUCCESS) {
    if (size == nullptr) return kStoreNullPointer;
    DWORD type = REG_NONE;
    const DWORD capacity = Capacity<Char>(*size);
    DWORD working = capacity * sizeof(Char);
    status = QueryText(key.Get(), name.Get(), &type, reinterpret_cast<BYTE*>(buffer), &working);
    ReportFound<Char>(status, type, working, found);
    // Expandable and multi-part strings are refused as well: the caller wants the text as stored.
    if (status == ERROR_SUCCESS && type != REG_SZ) return kStoreWrongType;
    if (buffer == nullptr || status == ERROR_MORE_DATA) {
      DWORD needed = Characters<Char>(working);
      if (type == REG_SZ && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        needed = TerminatedSize(key.Get(), name.Get(), working);
      }
      *size = needed;
      return kStoreBufferSize;
    }
    if (status == ERROR_SUCCESS) {
      // A last half character gets a zero byte as its other half; it lies inside the buffer,
      // whose size in bytes is even.
      if (working % sizeof(Char) != 0) reinterpret_cast<BYTE*>(buffer)[working] = 0;
      return TerminateText(buffer, capacity, Characters<Char>(working), size);
    }
  }
  // A missing key and a missing value are the same case.
  if (status != ERROR_FILE_NOT_FOUND) return kStoreFailed;
  return DeliverFallbackText(buffer, size, fallback);
}

}  // namespace

LONG ReadUserString(const char* section, const char* valueName, char* buffer, DWORD* size,
                    const char* fallback, FoundValue* found) {
  return ReadString(Root::kUser, section, valueName, buffer, size, fallback, found);
}

LONG ReadMachineString(const char* section, const char* valueName, char* buffer, DWORD* size,
                       const char* fallback, FoundValue* found) {
  return ReadString(Root::kMachine, section, valueName, buffer, size, fallback, found);
}

LONG ReadUserWideString(const char* section, const char* valueName, wchar_t* buffer, DWORD* size,
                        const wchar_t* fallback, FoundValue* found) {
  return ReadString(Root::kUser, section, valueName, buffer, size, fallback, found);
}

LONG ReadMachineWideString(const char* section, const char* valueName, wchar_t* buffer, DWORD* size,
                           const wchar_t* fallback, FoundValue* found) {
  return ReadString(Root::kMachine, section, valueName, buffer, size, fallback, found);
}

LONG ReadUserNumber(const char* section, const char* valueName, DWORD* result, DWORD fallback) {
  LONG code = CheckNames(section, valueName);
  if (code != kStoreOk) return code;
  KeyPath path(Root::kUser, section);

  ScopedKey key;
  LONG status = CurrentRegistryCalls().open(RootHive(Root::kUser), path.Text(), KEY_READ,
                                            key.Receive());
  if (status == ERROR_FILE_NOT_FOUND) return DeliverFallbackNumber(result, fallback);
  if (status != ERROR_SUCCESS) return kStoreFailed;

  DWORD number = 0;
  DWORD type = REG_NONE;
  DWORD received = sizeof number;
  status = CurrentRegistryCalls().query(key.Get(), valueName, &type,
                                        reinterpret_cast<BYTE*>(&number), &received);
  if (status == ERROR_MORE_DATA && type == REG_SZ) {
    char text[kNumberTextSize];
    received = sizeof text;
    status = CurrentRegistryCalls().query(key.Get(), valueName, &type,
                                          reinterpret_cast<BYTE*>(text), &received);
    key.Reset();
    if (status != ERROR_SUCCESS) return kStoreFailed;
    // Another writer may have stored the value anew between the two reads: what this read
    // received is judged by the type it reports, not by the first read's.
    return NumberFromData(type, text, received < sizeof text ? received : sizeof text, result);
  }
  key.Reset();

  if (status == ERROR_FILE_NOT_FOUND) return DeliverFallbackNumber(result, fallback);
  if (status != ERROR_SUCCESS) return kStoreFailed;
  return NumberFromData(type, &number, received < sizeof number ? received : sizeof number, result);
}

LONG WriteUserNumber(const char* section, const char* valueName, DWORD value) {
  LONG code = CheckNames(section, valueName);
  if (code != kStoreOk) return code;
  KeyPath path(Root::kUser, section);

  ScopedKey key;
  DWORD disposition = 0;
  if (CurrentRegistryCalls().create(RootHive(Root::kUser), path.Text(), KEY_ALL_ACCESS,
                                    key.Receive(), &disposition) != ERROR_SUCCESS) {
    return kStoreFailed;
  }
  // Only the key that the full path names is taken back; keys above it that this call created
  // along the way stay.
  bool created = disposition == REG_CREATED_NEW_KEY;

  DWORD type = REG_NONE;
  DWORD existingSize = 0;
  LONG status = CurrentRegistryCalls().query(key.Get(), valueName, &type, nullptr, &existingSize);
  // A value of another type belongs to someone else's idea of the setting; it is left alone.
  if (status == ERROR_SUCCESS && type != REG_DWORD) return kStoreWrongType;
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    key.Reset();
    if (created) CurrentRegistryCalls().remove(RootHive(Root::kUser), path.Text());
    return kStoreFailed;
  }

  status = CurrentRegistryCalls().set(key.Get(), valueName, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&value), sizeof value);
  key.Reset();
  if (status == ERROR_SUCCESS) return kStoreOk;
  if (created) CurrentRegistryCalls().remove(RootHive(Root::kUser), path.Text());
  return kStoreFailed;
}

}  // namespace settings
