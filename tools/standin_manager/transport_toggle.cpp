#include "transport_toggle.h"

#include <string>

#include "common/win32_holders.h"
#include "manager_names.h"

namespace standin {
namespace {

using manager_names::kNoMenuCommand;
using manager_names::Transport;

using Key = win32::UniqueKey;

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
  DWORD current = row->fallback;
  DWORD stored = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof stored;
  if (RegQueryValueExA(key.Get(), row->value, nullptr, &type, reinterpret_cast<BYTE*>(&stored),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof stored) {
    current = stored;
  }
  DWORD flipped = current == 0 ? 1 : 0;
  return RegSetValueExA(key.Get(), row->value, 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&flipped), sizeof flipped) == ERROR_SUCCESS;
}

}  // namespace standin
