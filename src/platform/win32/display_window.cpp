// display_window.cpp — the display window and its WGL context: the window class "OpenGL", a
// borderless popup at the desktop's origin with a double-buffered context, torn down in a
// fixed order, both reporting each failure in a message box; the window takes the raw input
// (raw_input.cpp) while it exists. Also the per-frame calls that need the context (clear,
// present), moving the window and the system cursor.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/gl_present.h"
#include "platform/win32/gl_setup.h"
#include "platform/win32/win32_session.h"
#include "platform/window_failures.h"

namespace {

constexpr char kWindowClass[] = "OpenGL";

struct DisplayHandles {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HDC deviceContext = nullptr;
  HGLRC renderingContext = nullptr;
  bool fullScreen = false;
  bool classRegistered = false;
};

DisplayHandles handles;
// Filled at the first opening and reused unchanged by every later one.
PIXELFORMATDESCRIPTOR pixelFormatRequest{};
bool pixelFormatFilled = false;

bool RegisterWindowClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = win32::DisplayWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = handles.instance;
  windowClass.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursor(nullptr, IDC_CROSS);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClass;
  // A class still registered (after a declined full-screen request) stays marked as ours.
  if (RegisterClassA(&windowClass) == 0) return false;
  handles.classRegistered = true;
  return true;
}

// Switches the display mode for a full-screen window; false when the user then declines the
// windowed alternative.
bool SwitchToFullScreen(int width, int height, int colorDepth) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = static_cast<DWORD>(colorDepth);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  if (!platform::AcceptWindowedInstead()) return false;
  handles.fullScreen = false;
  return true;
}

void FillPixelFormatRequest(int colorDepth) {
  pixelFormatRequest = PIXELFORMATDESCRIPTOR{};
  pixelFormatRequest.nSize = sizeof pixelFormatRequest;
  pixelFormatRequest.nVersion = 1;
  pixelFormatRequest.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pixelFormatRequest.iPixelType = PFD_TYPE_RGBA;
  pixelFormatRequest.cColorBits = static_cast<BYTE>(colorDepth);
  pixelFormatRequest.cDepthBits = 16;
  pixelFormatRequest.iLayerType = PFD_MAIN_PLANE;
  pixelFormatFilled = true;
}

void SwapDisplayBuffers() {
  SwapBuffers(handles.deviceContext);
}

using SwapIntervalExt = BOOL(WINAPI*)(int);

// Paces presentation to the display where the driver offers a swap interval; where it does
// not, the loop's wait for the next refresh paces the passes that show nothing new.
void AskForSwapInterval() {
  const PROC address = wglGetProcAddress("wglSwapIntervalEXT");
  if (address == nullptr) return;
  const auto set = reinterpret_cast<SwapIntervalExt>(reinterpret_cast<void (*)()>(address));
  set(1);
}

}  // namespace

namespace win32 {

HWND DisplayWindowHandle() {
  return handles.window;
}

}  // namespace win32

namespace platform {

bool OpenDisplayWindow(const char* title, int width, int height, int colorDepth, bool fullScreen) {
  handles.fullScreen = fullScreen;
  handles.instance = GetModuleHandleA(nullptr);
  if (!RegisterWindowClass()) {
    ReportWindowFailure(WindowFailure::registerClass);
    return false;
  }
  if (handles.fullScreen && !SwitchToFullScreen(width, height, colorDepth)) return false;

  // Borderless in both modes.
  DWORD extendedStyle = WS_EX_APPWINDOW;
  const DWORD style = WS_POPUP;
  if (handles.fullScreen) {
    ShowCursor(FALSE);
  } else {
    extendedStyle |= WS_EX_WINDOWEDGE;
  }
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
  handles.window = CreateWindowExA(
      extendedStyle, kWindowClass, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, handles.instance, nullptr);
  if (handles.window == nullptr) return FailOpening(WindowFailure::windowCreation);

  if (!pixelFormatFilled) FillPixelFormatRequest(colorDepth);
  handles.deviceContext = GetDC(handles.window);
  if (handles.deviceContext == nullptr) return FailOpening(WindowFailure::deviceContext);
  const int pixelFormat = ChoosePixelFormat(handles.deviceContext, &pixelFormatRequest);
  if (pixelFormat == 0) return FailOpening(WindowFailure::findPixelFormat);
  if (SetPixelFormat(handles.deviceContext, pixelFormat, &pixelFormatRequest) == 0) {
    return FailOpening(WindowFailure::setPixelFormat);
  }
  handles.renderingContext = wglCreateContext(handles.deviceContext);
  if (handles.renderingContext == nullptr) {
    return FailOpening(WindowFailure::renderingContext);
  }
  if (wglMakeCurrent(handles.deviceContext, handles.renderingContext) == 0) {
    return FailOpening(WindowFailure::activateContext);
  }

  ShowWindow(handles.window, SW_SHOW);
  SetForegroundWindow(handles.window);
  SetFocus(handles.window);
  win32::WatchRawInput(handles.window);
  AskForSwapInterval();
  win32::ForgetRefreshRate();
  SetUpProjection(width, height);
  if (!SetUpGlState()) return FailOpening(WindowFailure::initialisation);
  return true;
}

void CloseDisplayWindow() {
  if (handles.fullScreen) {
    ChangeDisplaySettingsA(nullptr, 0);
    ShowCursor(TRUE);
  }
  if (handles.renderingContext != nullptr) {
    if (wglMakeCurrent(nullptr, nullptr) == 0) ReportWindowFailure(WindowFailure::releaseContexts);
    if (wglDeleteContext(handles.renderingContext) == 0) {
      ReportWindowFailure(WindowFailure::releaseRenderingContext);
    }
    handles.renderingContext = nullptr;
  }
  if (handles.deviceContext != nullptr) {
    if (ReleaseDC(handles.window, handles.deviceContext) == 0) {
      ReportWindowFailure(WindowFailure::releaseDeviceContext);
    }
    handles.deviceContext = nullptr;
  }
  if (handles.window != nullptr) {
    // Raw input is sent to the window: it is given up before the window goes.
    win32::StopWatchingRawInput();
    if (DestroyWindow(handles.window) == 0) ReportWindowFailure(WindowFailure::releaseWindow);
    handles.window = nullptr;
  }
  // Only a class this backend registered is unregistered, so a second close reports nothing.
  if (handles.classRegistered) {
    if (UnregisterClassA(kWindowClass, handles.instance) == 0) {
      ReportWindowFailure(WindowFailure::unregisterClass);
    }
    handles.classRegistered = false;
  }
}

void WithdrawDisplayWindow() {
  // Hidden, not destroyed: CloseDisplayWindow still releases it as it would.
  if (handles.window != nullptr) ShowWindow(handles.window, SW_HIDE);
}

void ClearWindowBuffers() {
  if (handles.renderingContext != nullptr) ClearGlBuffers();
}

void ReloadWindowTextures() {
  if (handles.renderingContext != nullptr) UploadCubeTextures(false);
}

void PresentFrame(const std::uint8_t* rgba, int width, int height, int zoom, FrameRows) {
  // Without a window presentation draws nothing. The whole rectangle is drawn and swapped in:
  // the back buffer holds no earlier frame to keep.
  if (handles.renderingContext == nullptr) return;
  PresentPixelsWithGl(rgba, width, height, zoom, SwapDisplayBuffers);
}

// The buffer swap has handed the frame over already.
void FinishPresenting() {}

void MoveDisplayWindow(int left, int top, int width, int height) {
  if (handles.window == nullptr) return;
  MoveWindow(handles.window, left, top, width, height, TRUE);
}

void ShowSystemCursor(bool show) {
  ShowCursor(show ? TRUE : FALSE);
}

}  // namespace platform
