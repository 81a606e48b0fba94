// TextBuffer::LoadResourceText: a string resource of any length, loaded into a local buffer
// first and into the block only when it does not fit there.
#include "text/text_resource.h"

#include "text/text_buffer.h"

namespace {

constexpr int kFirstLoad = 256;
constexpr int kLoadStep = 256;

// Set by the frame at attach, only read afterwards.
HINSTANCE g_resourceModule = nullptr;

// True when a load told size bytes that returned n bytes may have cut the string. LoadStringA
// copies at most size - 1 bytes, and in a double-byte code page it stops before a character
// that does not fit whole, one byte sooner.
bool MayBeCut(int n, int size, bool doubleByte) { return n >= size - (doubleByte ? 2 : 1); }

bool DoubleByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

}  // namespace

void SetTextResourceModule(HINSTANCE module) { g_resourceModule = module; }

HINSTANCE TextResourceModule() { return g_resourceModule; }

int TextBuffer::LoadResourceText(UINT id) {
  if (module == nullptr) {
    module = TextResourceModule();
    if (module == nullptr) return 0;
  }
  char first[kFirstLoad];
  first[0] = '\0';
  int n = LoadStringA(module, id, first, kFirstLoad);
  const bool doubleByte = DoubleByteCodePage();
  if (!MayBeCut(n, kFirstLoad, doubleByte)) {
    AssignText(first);
    return n > 0 ? 1 : 0;
  }
  int size = kFirstLoad;
  do {
    size += kLoadStep;
    char* room = LockBuffer(size);
    if (room == nullptr) {
      // The block cannot take the whole string: no cut string is left in its place.
      if (Holds(1)) text[0] = '\0';
      UnlockBuffer(-1);
      return 0;
    }
    n = LoadStringA(module, id, room, size);
  } while (MayBeCut(n, size, doubleByte));
  UnlockBuffer(-1);
  return n > 0 ? 1 : 0;
}
