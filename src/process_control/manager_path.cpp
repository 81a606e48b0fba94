#include "manager_path.h"

#include "settings/settings_store.h"

namespace process_control {
namespace {

constexpr wchar_t kNoPath[] = L"";

}  // namespace

ManagerPath ReadManagerPath(wchar_t* text) {
  ManagerPath path;
  DWORD size = kPathBufferSize;
  path.user.code = settings::ReadUserWideString(kCoreSection, kManagerPathValue, text, &size,
                                                kNoPath, &path.user.found);
  // The buffer's content decides, not the code: a per-user value of another type leaves its
  // text there and so ends the search with a read failure.
  if (text[0] == L'\0') {
    path.decided = PathSource::kMachine;
    size = kPathBufferSize;
    path.machine.code = settings::ReadMachineWideString(kCoreSection, kManagerPathValue, text,
                                                        &size, kNoPath, &path.machine.found);
  }
  return path;
}

}  // namespace process_control
