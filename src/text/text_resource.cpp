// TextBuffer::LoadResourceText: a string resource of any length, loaded into a local buffer
// first and into the block only when it does not fit there.
#include "text/text_resource.h"

#include "text/text_buffer.h"

namespace {

constexpr int kFirstLoad = 256;
constexpr int kLoadStep = 256;

// Set by the frame at attach, only read afterwards.
HINSTANCE g_resourceModule = nullptr;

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
  // LoadStringA copies at most size - 1 bytes: a count this close to that may mean a cut.
  if (n < kFirstLoad - 1) {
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
  } while (n >= size - 1);
  UnlockBuffer(-1);
  return n > 0 ? 1 : 0;
}
