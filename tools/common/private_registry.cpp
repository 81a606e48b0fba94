#include "common/private_registry.h"

#include "common/win32_holders.h"

namespace private_registry {

LONG RedirectRoots(const std::string& root) {
  win32::UniqueKey user;
  win32::UniqueKey machine;
  const std::string userPath = root + "\\" + kUserKey;
  const std::string machinePath = root + "\\" + kMachineKey;
  // Both keys are opened before either hive is redirected: the second would otherwise be
  // looked for inside the first.
  LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, userPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, user.Receive(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegCreateKeyExA(HKEY_CURRENT_USER, machinePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, machine.Receive(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine.Get());
  if (status != ERROR_SUCCESS) return status;
  status = RegOverridePredefKey(HKEY_CURRENT_USER, user.Get());
  if (status != ERROR_SUCCESS) RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  // The system keeps its own handles to the keys; ours are closed on the way out.
  return status;
}

}  // namespace private_registry
