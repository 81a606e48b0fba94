#include "transport_toggle.h"

#include "manager_link/manager_window.h"

namespace standin {
namespace {

// The manager's own per-user settings key for the transports it listens on.
constexpr char kTransportKey[] = "Software\\Elmstead Labs\\Orvin Vozuzed\\Tandrel Manager";

struct TransportRow {
  WPARAM command;
  const char* valueName;
  DWORD fallback;  // what the manager assumes when nothing usable is stored
};

constexpr TransportRow kTransports[] = {
    {manager_link::kMenuLocal, "Local", 1},
    {manager_link::kMenuModem, "Modem", 0},
    {manager_link::kMenuNetwork, "Network", 0},
    {manager_link::kMenuIrcomm, "Ircomm", 0},
};

class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* Receive() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

bool ToggleTransport(WPARAM command) {
  const TransportRow* row = nullptr;
  for (const TransportRow& candidate : kTransports) {
    if (candidate.command == command) row = &candidate;
  }
  if (row == nullptr) return false;

  Key key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kTransportKey, 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  DWORD current = row->fallback;
  DWORD stored = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof stored;
  if (RegQueryValueExA(key.Get(), row->valueName, nullptr, &type,
                       reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof stored) {
    current = stored;
  }
  DWORD flipped = current == 0 ? 1 : 0;
  return RegSetValueExA(key.Get(), row->valueName, 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&flipped), sizeof flipped) == ERROR_SUCCESS;
}

}  // namespace standin
