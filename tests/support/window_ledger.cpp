/*
 * Counts the manager link's lookups and sends and makes chosen ones fail, passing the rest to the
 * system's calls. The table's functions carry no object, so counters and settings live in one
 * file-wide state that the ledger resets on entry and exit. That is why only one ledger may exist
 * at a time.
 */
#include "window_ledger.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

struct State {
  int lookups = 0;
  int sends = 0;
  DWORD refusal = ERROR_SUCCESS;  // ERROR_SUCCESS: nothing refused
  int refuseFrom = 0;
  int goneLookups = 0;
  HWND gone = nullptr;
};

State g_state;
bool g_inPlace = false;

const manager_link::WindowCalls& System() { return manager_link::SystemWindows(); }

HWND Find(const char* windowClass) {
  if (++g_state.lookups <= g_state.goneLookups) return g_state.gone;
  return System().find(windowClass);
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* reply) {
  // The count rises before the test, so refused sends are counted too. With an error set and nth
  // 3, sends 1 and 2 pass and the third onward fails. Without an error, refuseFrom stays 0 and the
  // second condition alone lets every send through.
  if (++g_state.sends >= g_state.refuseFrom && g_state.refusal != ERROR_SUCCESS) {
    SetLastError(g_state.refusal);
    return false;
  }
  return System().send(window, message, wParam, lParam, reply);
}

bool Exists(HWND window) { return System().exists(window); }

const manager_link::WindowCalls kLedgerCalls = {&Find, &Send, &Exists};

// A top-level window of this thread, destroyed at once: its handle names no window any more.
HWND MakeGoneWindow() {
  HWND window = CreateWindowExA(0, "Static", "gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window, nullptr) << "error " << GetLastError();
  if (window != nullptr) DestroyWindow(window);
  EXPECT_FALSE(IsWindow(window));
  return window;
}

}  // namespace

WindowLedger::WindowLedger() {
  EXPECT_FALSE(g_inPlace) << "one window ledger at a time";
  g_inPlace = true;
  g_state = State();
  previous_ = manager_link::ReplaceWindowCalls(&kLedgerCalls);
}

WindowLedger::~WindowLedger() {
  manager_link::ReplaceWindowCalls(previous_);
  g_state = State();
  g_inPlace = false;
}

void WindowLedger::RefuseSends(DWORD error, int nth) {
  g_state.refusal = error;
  g_state.refuseFrom = nth;
}

void WindowLedger::HandOutGoneWindow(int count) {
  if (g_state.gone == nullptr) g_state.gone = MakeGoneWindow();
  // Compared with the count of lookups since the ledger went in place, so lookups already made use
  // up part of it.
  g_state.goneLookups = count;
}

HWND WindowLedger::GoneWindow() const { return g_state.gone; }

int WindowLedger::Lookups() const { return g_state.lookups; }

int WindowLedger::Sends() const { return g_state.sends; }

}  // namespace test_support
