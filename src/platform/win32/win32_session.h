// win32_session.h — what the Win32 backend's files share among themselves.
//
// The display window's handle (kept by display_window.cpp) and its window procedure
// (window_messages.cpp), which the window class registers; the raw input the window takes
// (raw_input.cpp).
#pragma once

#include <windows.h>

#include <cstdint>

namespace win32 {

// The display window; nullptr while none exists.
HWND DisplayWindowHandle();

// The display window's procedure: activation, the close message and the refusal of the
// screen saver and monitor power-down; everything else goes to DefWindowProcA.
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The display's refresh rate is read again before the next wait (a window was opened).
void ForgetRefreshRate();

// Raw input of the keyboard and the mouse, whatever window has the focus, sent to the window:
// asked for as it opens, given up before it is destroyed. Without it nothing tells a rest that
// input came, and the loop polls.
void WatchRawInput(HWND window);
void StopWatchingRawInput();
bool RawInputWatched();
// Reads one WM_INPUT taken from the queue (anything else is left alone); its caller still
// dispatches it, so that the default procedure frees it.
void TakeRawInput(const MSG& message);
// Takes and reads every WM_INPUT queued, leaving every other message where it is.
void TakeQueuedRawInput();
// Whether raw input arrived since the last call.
bool TakeRawInputNews();
// A poll found key (a virtual-key code) held or not at time (GetTickCount64): what KeyDown
// answers, a tap counted once for the pass included.
bool ReadKeyTaps(int key, bool held, std::uint64_t time);
// A new pass: the taps counted for the last one are forgotten.
void BeginKeyPass();

}  // namespace win32
