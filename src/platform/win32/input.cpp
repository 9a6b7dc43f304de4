// input.cpp — polled input and the desktop: the asynchronous key state (keys and mouse
// buttons, whichever window has the focus), the cursor and window positions on the desktop,
// the primary screen's size, and sleeping.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"

namespace platform {

bool KeyDown(int virtualKey) {
  // The most significant bit is set while the key is held.
  return (static_cast<unsigned short>(GetAsyncKeyState(virtualKey)) & 0x8000) != 0;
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

void Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
