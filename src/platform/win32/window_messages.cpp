// window_messages.cpp — the display window's procedure and the message pump's source.
//
// The procedure runs inside DispatchMessageA (posted messages) or straight from the system
// (sent ones, such as the activation while the window opens); what a message asks of the
// launcher is queued, and TakeWindowMessage hands the queue out one message at a time, taking
// one more message from the thread's queue (PeekMessageA) whenever it is empty. Raw input
// (WM_INPUT) is read on the way (raw_input.cpp) and is no message of the launcher's.
#include <deque>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"

namespace {

std::deque<platform::WindowMessage> pendingMessages;

}  // namespace

namespace win32 {

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE: {
      platform::WindowMessage activation;
      // The high word is non-zero while the window is minimised.
      activation.activeState = HIWORD(wParam) != 0 ? 0 : 1;
      // Focus returning: the frame is handed over again.
      activation.showAgain = LOWORD(wParam) != WA_INACTIVE;
      pendingMessages.push_back(activation);
      return 0;
    }
    case WM_CLOSE: {
      // The window is not destroyed here: it stays until the process ends.
      platform::WindowMessage close;
      close.closeRequested = true;
      pendingMessages.push_back(close);
      return 0;
    }
    case WM_PAINT: {
      // Exposed, uncovered or shown: the frame there is gone until it is handed over again.
      // DefWindowProcA validates the region, so the message does not come back at once.
      platform::WindowMessage paint;
      paint.showAgain = true;
      pendingMessages.push_back(paint);
      break;
    }
    case WM_SYSCOMMAND:
      // The low four bits of the command are the system's own.
      switch (wParam & 0xFFF0) {
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
          return 0;  // refused while the window has the focus
        default:
          break;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace win32

namespace platform {

bool TakeWindowMessage(WindowMessage& message) {
  message = {};
  if (pendingMessages.empty()) {
    MSG taken{};
    // Raw input is no message: the key state and the rest take it, and the default procedure
    // still sees it.
    do {
      if (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE) == 0) return false;
      win32::TakeRawInput(taken);
      if (taken.message == WM_INPUT) DispatchMessageA(&taken);
    } while (taken.message == WM_INPUT);
    TranslateMessage(&taken);
    DispatchMessageA(&taken);
  }
  if (!pendingMessages.empty()) {
    message = pendingMessages.front();
    pendingMessages.pop_front();
  }
  return true;
}

}  // namespace platform
