/*
 * Prepares, reads and wipes the manager's registry settings through the Windows API, without going
 * through the library's own settings code. The setters all end in SetValue, which creates the
 * section's key and reports a failure to the running test, while the readers just return false.
 * ManagerFixture puts these steps in order around a test: stray managers end first, then the
 * settings go, and only then is the library frame attached.
 */
#include "registry_fixture.h"

#include "common/win32_holders.h"
#include "frame/frame.h"
#include "known_names.h"
#include "standin.h"

namespace test_support {
namespace {

// The manager's settings roots as the tests know them, written here on their own so that a
// wrong prefix in the library shows as a setting that is not where it belongs.
using known::kMachineRoot;
using known::kMachineTree;
using known::kMachineView;
using known::kUserRoot;
using known::kUserTree;

using Key = win32::UniqueKey;

std::string KeyPath(const char* root, const char* section) {
  std::string path = root;
  // The roots end in a backslash, which lets a section be appended directly; for the root itself
  // that backslash has to go.
  if (section == nullptr || *section == '\0') path.pop_back();  // the root itself
  else path += section;
  return path;
}

void DeleteTree(HKEY root, const char* tree) {
  LONG status = RegDeleteTreeA(root, tree);
  // A tree that is already absent counts as deleted, so the clean-up can run before the first test
  // and twice in a row.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ADD_FAILURE() << "cannot delete " << tree << ": error " << status;
  }
}

REGSAM ViewFlag(MachineView view) {
  return view == MachineView::k32Bit ? kMachineView : KEY_WOW64_64KEY;
}

// RegDeleteTreeA knows no views: the tree's contents go through a key opened in the view, the
// tree's own key through RegDeleteKeyExA.
void DeleteMachineTree(MachineView view) {
  Key tree;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineTree, 0, KEY_ALL_ACCESS | ViewFlag(view),
                              tree.Receive());
  // With a null subkey this empties the opened key but leaves the key itself, which is deleted
  // separately below.
  if (status == ERROR_SUCCESS) status = RegDeleteTreeA(tree.Get(), nullptr);
  // Closed before the key is deleted, because Windows keeps a deleted key pending while a handle
  // to it is open.
  tree.Reset();
  if (status == ERROR_SUCCESS) {
    status = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kMachineTree, ViewFlag(view), 0);
  }
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ADD_FAILURE() << "cannot delete " << kMachineTree << ": error " << status;
  }
}

void SetValue(HKEY root, REGSAM view, const char* rootPath, const char* section, const char* name,
              DWORD type, const void* data, DWORD size) {
  std::string path = KeyPath(rootPath, section);
  Key key;
  LONG status = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                                key.Receive(), nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
  }
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot set " << path << "\\" << (name ? name : "") << ": error " << status;
  }
}

}  // namespace

bool MachineHasTwoViews() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  // A failed query counts as a single view.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

void DeleteManagerSettings() {
  DeleteTree(HKEY_CURRENT_USER, kUserTree);
  DeleteMachineTree(MachineView::k32Bit);
  // Where the system has one view only, both calls reach the same tree and the second finds it
  // gone, which is accepted.
  DeleteMachineTree(MachineView::k64Bit);
}

void SetUserValue(const char* section, const char* name, DWORD type, const void* data, DWORD size) {
  SetValue(HKEY_CURRENT_USER, 0, kUserRoot, section, name, type, data, size);
}

void SetMachineValue(const char* section, const char* name, DWORD type, const void* data,
                     DWORD size) {
  SetMachineValueInView(MachineView::k32Bit, section, name, type, data, size);
}

void SetMachineValueInView(MachineView view, const char* section, const char* name, DWORD type,
                           const void* data, DWORD size) {
  SetValue(HKEY_LOCAL_MACHINE, ViewFlag(view), kMachineRoot, section, name, type, data, size);
}

bool UserKeyExists(const char* section) {
  Key key;
  return RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(kUserRoot, section).c_str(), 0, KEY_READ,
                       key.Receive()) == ERROR_SUCCESS;
}

bool GetUserValue(const char* section, const char* name, DWORD* type, std::string* data) {
  Key key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(kUserRoot, section).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  // Asks for the size, then for the data. The value can change between the two calls, so a reply
  // of ERROR_MORE_DATA starts again with a fresh size.
  for (;;) {
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) {
      return false;
    }
    data->assign(size, '\0');
    LONG status = RegQueryValueExA(key.Get(), name, nullptr, type,
                                   reinterpret_cast<BYTE*>(&(*data)[0]), &size);
    if (status == ERROR_MORE_DATA) continue;  // grew in between
    if (status != ERROR_SUCCESS) return false;
    // The value may also have shrunk since it was measured; the second call's size is the one that
    // fits the bytes read.
    data->resize(size);
    return true;
  }
}

void DeleteUserValue(const char* section, const char* name) {
  Key key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(kUserRoot, section).c_str(), 0, KEY_SET_VALUE,
                    key.Receive()) == ERROR_SUCCESS) {
    RegDeleteValueA(key.Get(), name);
  }
}

void ManagerFixture::SetUp() {
  EndStrayManagers();
  DeleteManagerSettings();
  // Comes last, so that the frame attaches with no earlier manager or settings around.
  frame::HandleLoaderReason(GetModuleHandleA(nullptr), DLL_PROCESS_ATTACH);
}

void ManagerFixture::TearDown() {
  // Detaches first, while whatever the test left is still there; managers end before the settings
  // are deleted, as in SetUp.
  frame::HandleLoaderReason(GetModuleHandleA(nullptr), DLL_PROCESS_DETACH);
  EndStrayManagers();
  DeleteManagerSettings();
}

}  // namespace test_support
