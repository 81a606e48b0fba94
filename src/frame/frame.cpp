#include "frame/frame.h"

#include "frame/manager_control.h"
#include "process_control/call_mark.h"
#include "text/text_resource.h"

namespace {

// Set up by the first process attach, torn down by the last detach; only read in between,
// so the exports need no lock.
LONG g_attachCount = 0;
ManagerControl* g_manager = nullptr;
HINSTANCE g_module = nullptr;

}  // namespace

namespace frame {

BOOL HandleLoaderReason(HINSTANCE module, DWORD reason) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      if (g_attachCount == 0) {
        g_manager = new ManagerControl;
        g_module = module;
        // The text code loads the library's own strings from here.
        SetTextResourceModule(module);
        process_control::TakeCallMarkSlot();
      }
      ++g_attachCount;
      break;
    case DLL_PROCESS_DETACH:
      --g_attachCount;
      if (g_attachCount == 0 && g_manager != nullptr) {
        delete g_manager;
        g_manager = nullptr;
        process_control::FreeCallMarkSlot();
      }
      break;
    default: break;
  }
  return TRUE;
}

ManagerControl* Manager() { return g_manager; }

HINSTANCE ModuleHandle() { return g_module; }

LONG AttachCount() { return g_attachCount; }

}  // namespace frame
