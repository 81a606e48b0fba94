#include "transport_toggle.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/win32_holders.h"
#include "manager_names.h"

namespace standin {
namespace {

using manager_names::kNoMenuCommand;
using manager_names::Transport;

using Key = win32::UniqueKey;

// Room for a number stored as decimal text, with a zero byte always left behind it.
constexpr DWORD kTextRoom = 16;

// The transport's status as the manager reads its own setting: a number, or a number stored as
// decimal text; anything else, and nothing, is the default.
DWORD CurrentStatus(HKEY key, const Transport& row) {
  char data[kTextRoom + 1] = {};
  DWORD type = REG_NONE;
  DWORD size = kTextRoom;
  if (RegQueryValueExA(key, row.value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return row.fallback;
  }
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    memcpy(&number, data, sizeof number);
    return number;
  }
  if (type == REG_SZ) return strtoul(data, nullptr, 10);
  return row.fallback;
}

}  // namespace

bool ToggleTransport(WPARAM command) {
  const Transport* row = nullptr;
  for (const Transport& candidate : manager_names::kTransports) {
    if (candidate.menuCommand == kNoMenuCommand) continue;
    if (candidate.menuCommand == command) row = &candidate;
  }
  if (row == nullptr) return false;

  Key key;
  // The manager's own per-user settings key for the transports it listens on.
  const std::string transportKey = std::string(manager_names::kUserPrefix) + row->section;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, transportKey.c_str(), 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  DWORD flipped = CurrentStatus(key.Get(), *row) == 0 ? 1 : 0;
  return RegSetValueExA(key.Get(), row->value, 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&flipped), sizeof flipped) == ERROR_SUCCESS;
}

}  // namespace standin
