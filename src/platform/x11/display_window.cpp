// The display window: a plain X window of a TrueColor visual, opened borderless at the
// desktop's origin (the primary screen's top left corner), torn down in a fixed order, both
// reporting each failure in a box. Frames reach it through x11::FrameImage; there is no GL here, so
// the GL-only steps of the Windows window (pixel format, context, its state and textures) have no
// counterpart and the texture names stay 0. Also moving the window and its cursor.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/scrnsaver.h>

#include <cstring>
#include <optional>

#include "platform/platform.h"
#include "platform/window_failures.h"
#include "platform/x11/frame_image.h"
#include "platform/x11/x11_session.h"

namespace {

struct DisplayHandles {
  Window window = 0;
  XVisualInfo visual{};
  Colormap colormap = 0;  // made for a visual other than the screen's default, else 0
  Cursor crossCursor = 0;
  Cursor invisibleCursor = 0;
  bool fullScreen = false;
  bool screenSaverSuspended = false;
};

DisplayHandles handles;
// The frames' way into the window; owned by the main loop's thread, like the window.
x11::FrameImage frameImage;

// A TrueColor visual for the window: the screen's default where it is one (no colormap of
// our own, nothing for the server to convert), else the deepest the server offers up to 24
// bits of colour, then the others.
bool ChooseVisual(Display* display, XVisualInfo& chosen) {
  const int screen = DefaultScreen(display);
  Visual* standard = DefaultVisual(display, screen);
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(standard);
  wanted.screen = screen;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
  if (found != nullptr) {
    const bool usable = count > 0 && found[0].c_class == TrueColor;
    if (usable) chosen = found[0];
    XFree(found);
    if (usable) return true;
  }
  for (const int depth : {24, 32, 30, 16, 15, 8}) {
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &chosen) != 0) return true;
  }
  return false;
}

void SetWindowProperties(Display* display, Window window, const char* title,
                         const platform::ScreenRect& place) {
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  XStoreName(display, window, title);
  XChangeProperty(display, window, x11::InternedAtom("_NET_WM_NAME"),
                  x11::InternedAtom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  Atom deleteWindow = x11::InternedAtom("WM_DELETE_WINDOW");
  XSetWMProtocols(display, window, &deleteWindow, 1);
  // No decorations: flags = decorations given, decorations = none.
  const long motifHints[5] = {2, 0, 0, 0, 0};
  const Atom motif = x11::InternedAtom("_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motifHints), 5);
  XSizeHints* sizeHints = XAllocSizeHints();
  if (sizeHints != nullptr) {
    sizeHints->flags = USPosition | PPosition | PMinSize | PMaxSize;
    sizeHints->x = place.left;
    sizeHints->y = place.top;
    sizeHints->min_width = sizeHints->max_width = width;
    sizeHints->min_height = sizeHints->max_height = height;
    XSetWMNormalHints(display, window, sizeHints);
    XFree(sizeHints);
  }
  // The window class keeps the name the Windows window registers, GL or not: desktop rules
  // and scripts may match on it.
  XClassHint classHint{};
  char resourceName[] = "tundralux";
  char resourceClass[] = "OpenGL";
  classHint.res_name = resourceName;
  classHint.res_class = resourceClass;
  XSetClassHint(display, window, &classHint);
}

Cursor MakeInvisibleCursor(Display* display, Window window) {
  const char blank[1] = {0};
  const Pixmap pixmap = XCreateBitmapFromData(display, window, blank, 1, 1);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  XFreePixmap(display, pixmap);
  return cursor;
}

void SetScreenSaverSuspended(Display* display, bool suspended) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return;
  XScreenSaverSuspend(display, suspended ? True : False);
  handles.screenSaverSuspended = suspended;
}

}  // namespace

namespace x11 {

Window DisplayWindowHandle() {
  return handles.window;
}

}  // namespace x11

namespace platform {

bool OpenDisplayWindow(const char* title, int width, int height, int, bool fullScreen) {
  handles.fullScreen = fullScreen;
  Display* display = x11::Connection();
  // The X11 counterpart of registering the window class is having a connection at all.
  if (display == nullptr) {
    ReportWindowFailure(WindowFailure::registerClass);
    return false;
  }
  // The display mode is never switched here, so a full-screen request is always answered as
  // not supported.
  if (handles.fullScreen) {
    if (!AcceptWindowedInstead()) return false;
    handles.fullScreen = false;
  }
  if (width <= 0 || height <= 0) return FailOpening(WindowFailure::windowCreation);

  // The frame is converted to the visual's own pixels, so any TrueColor visual serves; the
  // colour depth asked for only ever chose among GL configurations.
  if (!ChooseVisual(display, handles.visual)) return FailOpening(WindowFailure::findPixelFormat);
  const std::optional<PixelFormat> format = x11::PixelFormatOf(display, handles.visual);
  if (!format) return FailOpening(WindowFailure::findPixelFormat);

  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const platform::ScreenRect area = x11::DesktopArea();
  const platform::ScreenRect place{area.left, area.top, area.left + width, area.top + height};
  x11::SyncAndTakeError();
  const bool standardVisual = handles.visual.visual == DefaultVisual(display, screen);
  if (!standardVisual) {
    handles.colormap = XCreateColormap(display, root, handles.visual.visual, AllocNone);
  }
  XSetWindowAttributes attributes{};
  attributes.colormap = standardVisual ? DefaultColormap(display, screen) : handles.colormap;
  // No background, as the window class has no brush: the server paints nothing before the
  // first frame, nor over an exposed part before the frame is put there again.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  // Exposure and map changes say when the shown frame was lost and must be handed over again.
  // Motion over the window wakes a resting loop where raw input does not tell it: a pointer
  // warped by a program moves no device.
  attributes.event_mask = StructureNotifyMask | FocusChangeMask | ExposureMask | PointerMotionMask;
  // Not override-redirect: the window manager's close box and Alt+F4 must reach the window.
  handles.window = XCreateWindow(
      display, root, place.left, place.top, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, handles.visual.depth, InputOutput, handles.visual.visual,
      CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  if (handles.window == 0 || x11::SyncAndTakeError() != 0) {
    return FailOpening(WindowFailure::windowCreation);
  }
  SetWindowProperties(display, handles.window, title, place);
  handles.crossCursor = XCreateFontCursor(display, XC_crosshair);
  handles.invisibleCursor = MakeInvisibleCursor(display, handles.window);
  XDefineCursor(display, handles.window, handles.crossCursor);
  frameImage.Attach(display, handles.window, handles.visual, *format);

  XMapRaised(display, handles.window);
  // Placed at the origin even where a window manager chose otherwise on mapping.
  XMoveWindow(display, handles.window, place.left, place.top);
  XSetInputFocus(display, handles.window, RevertToParent, CurrentTime);
  SetScreenSaverSuspended(display, true);
  x11::ForgetRefreshRate();
  x11::ForgetPolledInput();
  // Focus on a window the manager has not mapped yet is refused; that is no failure.
  x11::SyncAndTakeError();
  return true;
}

void CloseDisplayWindow() {
  Display* display = x11::Connection();
  x11::ForgetPolledInput();
  // The display mode is never switched, so there is none to restore.
  handles.fullScreen = false;
  if (display == nullptr) return;
  x11::SyncAndTakeError();
  frameImage.Release();
  x11::SyncAndTakeError();
  if (handles.window != 0) {
    if (handles.screenSaverSuspended) SetScreenSaverSuspended(display, false);
    XDestroyWindow(display, handles.window);
    if (x11::SyncAndTakeError() != 0) ReportWindowFailure(WindowFailure::releaseWindow);
    handles.window = 0;
  }
  // What stands for the window class: the colormap and the cursors. Released only when held,
  // so a second close reports nothing.
  if (handles.colormap != 0 || handles.crossCursor != 0 || handles.invisibleCursor != 0) {
    if (handles.colormap != 0) XFreeColormap(display, handles.colormap);
    if (handles.crossCursor != 0) XFreeCursor(display, handles.crossCursor);
    if (handles.invisibleCursor != 0) XFreeCursor(display, handles.invisibleCursor);
    handles.colormap = 0;
    handles.crossCursor = handles.invisibleCursor = 0;
    if (x11::SyncAndTakeError() != 0) ReportWindowFailure(WindowFailure::unregisterClass);
  }
}

void WithdrawDisplayWindow() {
  Display* display = x11::Connection();
  if (display == nullptr || handles.window == 0) return;
  // Unmapped, not destroyed: CloseDisplayWindow still releases it as it would.
  XUnmapWindow(display, handles.window);
  XFlush(display);
}

// No GL: nothing to clear beside the planes, and no textures to hold.
void ClearWindowBuffers() {}

void ReloadWindowTextures() {}

void PresentFrame(const std::uint8_t* rgba, int width, int height, int zoom, FrameRows changed) {
  // Without a window presentation draws nothing.
  if (handles.window == 0) return;
  frameImage.Put(rgba, width, height, zoom, changed);
}

void FinishPresenting() {
  Display* display = x11::Connection();
  if (display != nullptr) XSync(display, False);
}

void MoveDisplayWindow(int left, int top, int width, int height) {
  Display* display = x11::Connection();
  if (display == nullptr || handles.window == 0 || width <= 0 || height <= 0) return;
  const ScreenRect area = x11::DesktopArea();
  XMoveResizeWindow(display, handles.window, area.left + left, area.top + top,
                    static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
  x11::ForgetPolledInput();
}

void ShowSystemCursor(bool show) {
  Display* display = x11::Connection();
  if (display == nullptr || handles.window == 0) return;
  XDefineCursor(display, handles.window, show ? handles.crossCursor : handles.invisibleCursor);
  XFlush(display);
}

}  // namespace platform
