#include "manager_state.h"

#include <windows.h>

#include "manager_link/manager_window.h"

namespace tdctl {

bool ManagerWindowExists() {
  return FindWindowA(manager_names::kManagerWindowClass, nullptr) != nullptr;
}

}  // namespace tdctl
