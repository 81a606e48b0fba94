/*
 * Checks section and value names against one length bound, and joins a root's prefix and a section
 * into the path text handed to the registry calls.
 */
#include "settings/key_path.h"

#include <string.h>

namespace settings {
namespace {

// Length of name, or kMaxNameLength + 1 when it is longer.
int BoundedLength(const char* name) {
  int length = 0;
  while (length <= kMaxNameLength && name[length] != '\0') ++length;
  return length;
}

}  // namespace

HKEY RootHive(Root root) { return root == Root::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

REGSAM RootView(Root root) { return root == Root::kUser ? 0 : kMachineView; }

bool IsValidName(const char* name) {
  if (name == nullptr) return false;
  int length = BoundedLength(name);
  // An empty name measures 0 and a 261-byte one 261, so both fail.
  return length >= 1 && length <= kMaxNameLength;
}

KeyPath::KeyPath(Root root, const char* section) {
  const char* prefix = root == Root::kUser ? kUserPrefix : kMachinePrefix;
  size_t prefixLength = strlen(prefix);
  memcpy(text_, prefix, prefixLength);
  size_t sectionLength = static_cast<size_t>(BoundedLength(section));
  // Fits only for a section that passed IsValidName: its 260 bytes at most leave room for the
  // terminator.
  memcpy(text_ + prefixLength, section, sectionLength);
  text_[prefixLength + sectionLength] = '\0';
}

}  // namespace settings
