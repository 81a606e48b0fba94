// A private registry for a program that must not touch the user's settings: the process's
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE pointed (RegOverridePredefKey) at two keys under one
// root of its own below the real HKEY_CURRENT_USER. The self-test makes the root, and the
// stand-in manager, which it names the same root, redirects itself the same way, so that the
// library in the one and the manager in the other meet in the same private settings.
#pragma once

#include <windows.h>

#include <string>

namespace private_registry {

// The keys under the root that stand for the two hives.
constexpr char kUserKey[] = "HKEY_CURRENT_USER";
constexpr char kMachineKey[] = "HKEY_LOCAL_MACHINE";

// Points this process's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE at root\kUserKey and
// root\kMachineKey (root is a path under the real HKEY_CURRENT_USER), creating them when they
// are missing. Every key of either hive that the process opens from then on lies there, in both
// registry views: the redirection is process-wide and lasts until the process ends. Returns
// ERROR_SUCCESS, or the registry's error; nothing is redirected then.
LONG RedirectRoots(const std::string& root);

}  // namespace private_registry
