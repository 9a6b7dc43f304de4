// input.cpp — polled input and the desktop: the asynchronous key state (keys and mouse
// buttons, whichever window has the focus) with the taps raw input saw between two polls
// (raw_input.cpp), the cursor and window positions on the desktop, the primary screen's size,
// and sleeping.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"

namespace platform {

bool KeyDown(int virtualKey) {
  // Raw input queued meanwhile is read first: a press and release before this poll is a tap.
  win32::TakeQueuedRawInput();
  // The most significant bit is set while the key is held.
  const bool held = (static_cast<unsigned short>(GetAsyncKeyState(virtualKey)) & 0x8000) != 0;
  // Read after the poll, so that a press the poll saw is no later than it.
  return win32::ReadKeyTaps(virtualKey, held, GetTickCount64());
}

void BeginInputPass() {
  win32::BeginKeyPass();
  // What arrived before the pass began is what its polls see: no reason to rest less.
  win32::TakeQueuedRawInput();
  win32::TakeRawInputNews();
}

ScreenPoint CursorPosition() {
  POINT point{};
  if (GetCursorPos(&point) == 0) return {};
  return {point.x, point.y};
}

ScreenRect DisplayWindowRect() {
  const HWND window = win32::DisplayWindowHandle();
  RECT rect{};
  if (window == nullptr || GetWindowRect(window, &rect) == 0) return {};
  return {rect.left, rect.top, rect.right, rect.bottom};
}

ScreenSize DesktopSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The system metrics are asked afresh on every call.
void ReadDesktopAgain() {}

void Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
