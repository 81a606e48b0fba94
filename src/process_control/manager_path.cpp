#include "manager_path.h"

#include "settings/settings_store.h"

namespace process_control {
namespace {

constexpr wchar_t kNoPath[] = L"";

// Whether the per-user read left no text. The registry hands the three kinds of text over as
// text of the read's width; a value of any other type leaves its bytes in the buffer as they
// are stored, and those are judged by their first byte, not by a first wide character made of
// two: a number or binary value that begins with a zero byte sends the start to the
// machine-wide value whatever the width of the read.
bool LeftNoText(const wchar_t* text, const settings::FoundValue& found) {
  switch (found.type) {
    case REG_NONE:
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: return text[0] == L'\0';
    default: return *reinterpret_cast<const BYTE*>(text) == 0;
  }
}

}  // namespace

ManagerPath ReadManagerPath(wchar_t* text) {
  ManagerPath path;
  DWORD size = kPathBufferSize;
  path.user.code = settings::ReadUserWideString(kCoreSection, kManagerPathValue, text, &size,
                                                kNoPath, &path.user.found);
  // The buffer's content decides, not the code: a per-user value of another type leaves its
  // text there and so ends the search with a read failure.
  if (LeftNoText(text, path.user.found)) {
    path.decided = PathSource::kMachine;
    size = kPathBufferSize;
    path.machine.code = settings::ReadMachineWideString(kCoreSection, kManagerPathValue, text,
                                                        &size, kNoPath, &path.machine.found);
  }
  return path;
}

}  // namespace process_control
