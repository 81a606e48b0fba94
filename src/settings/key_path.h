// Where the manager's settings live: the two roots, the rule for section and value names, and
// the key path "<root prefix><section>" built in a buffer of fixed size.
#pragma once

#include <windows.h>

#include "manager_names.h"
#include "settings/settings_store.h"

namespace settings {

enum class Root {
  kUser,     // HKEY_CURRENT_USER
  kMachine,  // HKEY_LOCAL_MACHINE
};

// Each prefix ends in a backslash; the section follows it directly.
using manager_names::kMachinePrefix;
using manager_names::kMachineView;
using manager_names::kUserPrefix;

HKEY RootHive(Root root);

// The registry view a root's keys are opened in: the manager's own, whatever this build's word
// size.
REGSAM RootView(Root root);

// True for a name of 1 to kMaxNameLength bytes; reads no further than one byte past that.
bool IsValidName(const char* name);

class KeyPath {
 public:
  // section must be a valid name.
  KeyPath(Root root, const char* section);
  KeyPath(const KeyPath&) = delete;
  KeyPath& operator=(const KeyPath&) = delete;

  const char* Text() const { return text_; }

 private:
  static constexpr int kLongestPrefix = sizeof kUserPrefix > sizeof kMachinePrefix
                                            ? sizeof kUserPrefix - 1
                                            : sizeof kMachinePrefix - 1;
  char text_[kLongestPrefix + kMaxNameLength + 1];
};

}  // namespace settings
