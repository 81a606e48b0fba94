#include "standin_window.h"

#include "manager_names.h"
#include "transport_toggle.h"

namespace standin {
namespace {

constexpr UINT_PTR kQuitTimer = 1;
constexpr char kWindowTitle[] = "Sync manager stand-in";

LRESULT AnswerQuit(HWND window, const Options& options) {
  switch (options.quit) {
    case QuitBehaviour::kRefuse: return 0;
    case QuitBehaviour::kLinger: return manager_names::kAcknowledged;
    case QuitBehaviour::kAgree: break;
  }
  // A close broadcast takes the timer path even with a zero delay, because it has to go out after
  // the reply, and the reply leaves only when this function returns.
  if (options.quitDelay == 0 && !options.broadcastBeforeClose) {
    // Gone before the caller's send returns: the reply still reaches it, and its first look
    // for the window finds none.
    DestroyWindow(window);
  } else {
    SetTimer(window, kQuitTimer, options.quitDelay, nullptr);
  }
  return manager_names::kAcknowledged;
}

// Holds the request for ms while the thread goes on taking messages, as the message loop of a
// modal dialog does. A quit posted meanwhile is posted again for the main loop.
void HoldTakingMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    DWORD spent = GetTickCount() - start;
    if (spent >= ms) break;
    HANDLE none = nullptr;  // no object besides the queue; the call reads none of them
    MsgWaitForMultipleObjectsEx(0, &none, ms - spent, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (quit) PostQuitMessage(quitCode);
}

LRESULT AnswerRequest(HWND window, WPARAM request, const Options& options) {
  switch (request) {
    case manager_names::kCheckApiStatus: return options.checkReply;
    case manager_names::kQuit: return AnswerQuit(window, options);
    case manager_names::kGetSyncStatus: return options.syncReply;
    case manager_names::kRefreshConduitInfo: return options.refreshReply;
    default: return 0;
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const auto* context = reinterpret_cast<const WindowContext*>(
      GetWindowLongPtrA(window, GWLP_USERDATA));
  if (context == nullptr) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case manager_names::kManagerRequestMessage:
      context->log->Write(MessageEvent(message, wParam, lParam));
      if (context->options->replyDelay != 0) Sleep(context->options->replyDelay);
      if (context->options->busyReply != 0) HoldTakingMessages(context->options->busyReply);
      return AnswerRequest(window, wParam, *context->options);
    case WM_COMMAND:
      context->log->Write(MessageEvent(message, wParam, lParam));
      if (context->options->menu == MenuBehaviour::kToggle) ToggleTransport(wParam);
      return 0;
    case WM_TIMER:
      if (wParam != kQuitTimer) break;
      KillTimer(window, kQuitTimer);
      // The reply has reached the caller by now: it is watching the window go.
      if (context->options->broadcastBeforeClose) Broadcast(kCloseBroadcast, context->log);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND CreateStandinWindow(HINSTANCE instance, const WindowContext* context) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = manager_names::kManagerWindowClass;
  // Registration fails while the class name is still registered for this instance, so a second
  // call then returns null.
  if (RegisterClassA(&windowClass) == 0) return nullptr;

  return CreateWindowExA(0, manager_names::kManagerWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, instance, const_cast<WindowContext*>(context));
}

void Broadcast(const char* messageName, EventLog* log) {
  SendMessageA(HWND_BROADCAST, RegisterWindowMessageA(messageName), 0, 0);
  log->Write("broadcast");
}

}  // namespace standin
