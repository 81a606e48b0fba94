#include "standard_handles.h"

namespace tdctl {
namespace {

constexpr DWORD kStandardIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
constexpr int kCount = sizeof kStandardIds / sizeof kStandardIds[0];

struct SetAside {
  bool active = false;
  HANDLE saved[kCount] = {};
  DWORD flags[kCount] = {};
  bool flagsKnown[kCount] = {};
  HANDLE nul = INVALID_HANDLE_VALUE;
};

SetAside& Current() {
  static SetAside state;
  return state;
}

}  // namespace

StandardHandlesAside::StandardHandlesAside() {
  SetAside& state = Current();
  if (state.active) return;
  // Inheritable on purpose: the manager then has standard handles that lead nowhere, rather
  // than handle values that mean nothing in its process.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  state.nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
  for (int i = 0; i < kCount; ++i) {
    HANDLE handle = GetStdHandle(kStandardIds[i]);
    state.saved[i] = handle;
    state.flagsKnown[i] = false;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetHandleInformation(handle, &state.flags[i])) {
      state.flagsKnown[i] = true;
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
    // Making them non-inheritable is not always enough: a console program's new process may
    // be given the current standard handles as they are.
    if (state.nul != INVALID_HANDLE_VALUE) SetStdHandle(kStandardIds[i], state.nul);
  }
  state.active = true;
}

StandardHandlesAside::~StandardHandlesAside() { RestoreStandardHandles(); }

void RestoreStandardHandles() {
  SetAside& state = Current();
  if (!state.active) return;
  // In reverse order, so that a handle shared by two of them gets its first flags back.
  for (int i = kCount - 1; i >= 0; --i) {
    SetStdHandle(kStandardIds[i], state.saved[i]);
    if (state.flagsKnown[i]) {
      SetHandleInformation(state.saved[i], HANDLE_FLAG_INHERIT,
                           state.flags[i] & HANDLE_FLAG_INHERIT);
    }
  }
  if (state.nul != INVALID_HANDLE_VALUE) CloseHandle(state.nul);
  state.nul = INVALID_HANDLE_VALUE;
  state.active = false;
}

}  // namespace tdctl
