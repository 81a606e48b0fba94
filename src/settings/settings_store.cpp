#include "settings/settings_store.h"

#include <string.h>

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

// The bytes a zero-terminated copy of a REG_SZ value of dataSize bytes needs. Only the data tells
// whether its last byte is the terminator, so it is read into a block of its own; when that
// fails, one more byte is always enough.
DWORD TerminatedSize(HKEY key, const char* valueName, DWORD dataSize) {
  if (dataSize == 0) return 1;
  HANDLE heap = GetProcessHeap();
  BYTE* data = static_cast<BYTE*>(HeapAlloc(heap, 0, dataSize));
  if (data == nullptr) return dataSize + 1;
  DWORD type = REG_NONE;
  DWORD received = dataSize;
  LONG status = CurrentRegistryCalls().query(key, valueName, &type, data, &received);
  bool terminated = status == ERROR_SUCCESS && received == dataSize && data[dataSize - 1] == 0;
  HeapFree(heap, 0, data);
  return terminated ? dataSize : dataSize + 1;
}

// Ends a REG_SZ value of received bytes, read into a buffer of capacity bytes, with its zero
// byte. A value that filled the buffer without one does not fit: the buffer's last byte becomes
// the terminator so that no unterminated text is left there, and one more byte is asked for.
LONG TerminateText(char* buffer, DWORD capacity, DWORD received, DWORD* size) {
  if (received > capacity) received = capacity;
  bool terminated = received > 0 && buffer[received - 1] == '\0';
  DWORD needed = terminated ? received : received + 1;
  *size = needed;
  if (needed > capacity) {
    if (capacity > 0) buffer[capacity - 1] = '\0';
    return kStoreBufferSize;
  }
  if (!terminated) buffer[received] = '\0';
  return kStoreOk;
}

LONG DeliverFallbackText(char* buffer, DWORD* size, const char* fallback) {
  if (size == nullptr || buffer == nullptr || fallback == nullptr) return kStoreNullPointer;
  DWORD needed = static_cast<DWORD>(strlen(fallback)) + 1;
  LONG available = static_cast<LONG>(*size);
  *size = needed;
  if (available < static_cast<LONG>(needed)) return kStoreBufferSize;
  memcpy(buffer, fallback, needed);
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

LONG ReadString(Root root, const char* section, const char* valueName, char* buffer, DWORD* size,
                const char* fallback, FoundValue* found) {
  FoundValue unreported;
  if (found == nullptr) found = &unreported;
  *found = FoundValue();
  LONG code = CheckNames(section, valueName);
  if (code != kStoreOk) return code;
  KeyPath path(root, section);

  ScopedKey key;
  LONG status = CurrentRegistryCalls().open(RootHive(root), path.Text(), KEY_READ | RootView(root),
                                            key.Receive());
  found->status = status;
  if (status == ERROR_SUCCESS) {
    if (size == nullptr) return kStoreNullPointer;
    DWORD type = REG_NONE;
    DWORD working = *size;
    status = CurrentRegistryCalls().query(key.Get(), valueName, &type,
                                          reinterpret_cast<BYTE*>(buffer), &working);
    found->status = status;
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      found->type = type;
      found->size = working;
    }
    // Expandable and multi-part strings are refused as well: the caller wants the text as stored.
    if (status == ERROR_SUCCESS && type != REG_SZ) return kStoreWrongType;
    if (buffer == nullptr || status == ERROR_MORE_DATA) {
      if (type == REG_SZ && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        working = TerminatedSize(key.Get(), valueName, working);
      }
      *size = working;
      return kStoreBufferSize;
    }
    if (status == ERROR_SUCCESS) return TerminateText(buffer, *size, working, size);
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
