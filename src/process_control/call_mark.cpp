#include "process_control/call_mark.h"

namespace process_control {
namespace {

// TlsAlloc rather than the compiler's thread-local variables: in a DLL those depend on the
// toolchain (MinGW's gcc emulates them through its run-time library, clang uses the image's TLS
// directory), while the slot behaves the same under every build. Its value is null in every
// thread until that thread marks itself. Set at attach, read by the exports, freed at detach:
// the loader orders those.
DWORD g_slot = TLS_OUT_OF_INDEXES;

void* const kInside = reinterpret_cast<void*>(static_cast<ULONG_PTR>(1));

}  // namespace

void TakeCallMarkSlot() { g_slot = TlsAlloc(); }

void FreeCallMarkSlot() {
  if (g_slot != TLS_OUT_OF_INDEXES) TlsFree(g_slot);
  g_slot = TLS_OUT_OF_INDEXES;
}

AppStatusCallMark::AppStatusCallMark() {
  if (g_slot == TLS_OUT_OF_INDEXES) return;
  if (TlsGetValue(g_slot) != nullptr) {
    nested_ = true;
    return;
  }
  marked_ = TlsSetValue(g_slot, kInside) != FALSE;
}

AppStatusCallMark::~AppStatusCallMark() {
  if (marked_) TlsSetValue(g_slot, nullptr);
}

}  // namespace process_control
