// win32_session.h — what the Win32 backend's files share among themselves.
//
// The display window's handle (kept by display_window.cpp) and its window procedure
// (window_messages.cpp), which the window class registers.
#pragma once

#include <windows.h>

namespace win32 {

// The display window; nullptr while none exists.
HWND DisplayWindowHandle();

// The display window's procedure: activation, the close message and the refusal of the
// screen saver and monitor power-down; everything else goes to DefWindowProcA.
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The display's refresh rate is read again before the next wait (a window was opened).
void ForgetRefreshRate();

}  // namespace win32
