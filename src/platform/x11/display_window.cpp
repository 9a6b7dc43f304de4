// The display window and its GLX context: opened borderless at the desktop's origin with a
// double-buffered context, torn down in a fixed order, both reporting each failure in a box.
// Also the per-frame calls that need the context (clear, present) and moving the window.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/scrnsaver.h>

#include <cstring>

#include "display/gl/gl_present.h"
#include "display/gl/gl_setup.h"
#include "platform/platform.h"
#include "platform/window_failures.h"
#include "platform/x11/x11_session.h"

namespace {

struct DisplayHandles {
  Window window = 0;
  GLXWindow drawable = 0;  // the window's GL drawable, its "device context"
  GLXContext context = nullptr;
  Colormap colormap = 0;
  Cursor crossCursor = 0;
  Cursor invisibleCursor = 0;
  bool fullScreen = false;
  bool screenSaverSuspended = false;
};

DisplayHandles handles;
// The colour depth asked for at the first opening is kept for the rest of the run.
int requestedColorDepth = 0;

// A double-buffered RGBA window config asking for 16-bit colour and a 16-bit depth buffer;
// the server's first offer is taken, whatever its exact sizes.
GLXFBConfig ChooseConfig(Display* display, int colorDepth) {
  const int red = colorDepth >= 16 ? 5 : 1;
  const int green = colorDepth >= 16 ? 6 : 1;
  const int blue = colorDepth >= 16 ? 5 : 1;
  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_DOUBLEBUFFER,
                            True,
                            GLX_RED_SIZE,
                            red,
                            GLX_GREEN_SIZE,
                            green,
                            GLX_BLUE_SIZE,
                            blue,
                            GLX_DEPTH_SIZE,
                            16,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (configs == nullptr) return nullptr;
  GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
  XFree(configs);
  return chosen;
}

void SetWindowProperties(Display* display, Window window, const char* title, int width,
                         int height) {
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
    sizeHints->x = sizeHints->y = 0;
    sizeHints->min_width = sizeHints->max_width = width;
    sizeHints->min_height = sizeHints->max_height = height;
    XSetWMNormalHints(display, window, sizeHints);
    XFree(sizeHints);
  }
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

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned);

// Paces presentation to the display where the GL offers a swap interval; else it runs free.
void AskForSwapInterval(Display* display) {
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions == nullptr) return;
  if (std::strstr(extensions, "GLX_EXT_swap_control") != nullptr) {
    auto set = reinterpret_cast<SwapIntervalExt>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (set != nullptr) set(display, handles.drawable, 1);
  } else if (std::strstr(extensions, "GLX_MESA_swap_control") != nullptr) {
    auto set = reinterpret_cast<SwapIntervalMesa>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (set != nullptr) set(1);
  }
}

void SetScreenSaverSuspended(Display* display, bool suspended) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return;
  XScreenSaverSuspend(display, suspended ? True : False);
  handles.screenSaverSuspended = suspended;
}

void SwapDisplayBuffers() {
  glXSwapBuffers(x11::Connection(), handles.drawable);
}

}  // namespace

namespace x11 {

Window DisplayWindowHandle() {
  return handles.window;
}

}  // namespace x11

namespace platform {

bool OpenDisplayWindow(const char* title, int width, int height, int colorDepth, bool fullScreen) {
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
  if (requestedColorDepth == 0) requestedColorDepth = colorDepth;
  if (width <= 0 || height <= 0) return FailOpening(WindowFailure::windowCreation);

  // X fixes a window's visual at its creation, so the GL config is chosen first.
  const GLXFBConfig config = ChooseConfig(display, requestedColorDepth);
  if (config == nullptr) return FailOpening(WindowFailure::findPixelFormat);
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
  if (visual == nullptr) return FailOpening(WindowFailure::setPixelFormat);

  const Window root = DefaultRootWindow(display);
  x11::SyncAndTakeError();
  handles.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = handles.colormap;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  // Exposure and map changes say when the shown frame was lost and must be handed over again.
  attributes.event_mask = StructureNotifyMask | FocusChangeMask | ExposureMask;
  // Not override-redirect: the window manager's close box and Alt+F4 must reach the window.
  handles.window =
      XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, visual->depth, InputOutput, visual->visual,
                    CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  XFree(visual);
  if (handles.window == 0 || x11::SyncAndTakeError() != 0) {
    return FailOpening(WindowFailure::windowCreation);
  }
  SetWindowProperties(display, handles.window, title, width, height);
  handles.crossCursor = XCreateFontCursor(display, XC_crosshair);
  handles.invisibleCursor = MakeInvisibleCursor(display, handles.window);
  XDefineCursor(display, handles.window, handles.crossCursor);

  handles.drawable = glXCreateWindow(display, config, handles.window, nullptr);
  if (handles.drawable == 0 || x11::SyncAndTakeError() != 0) {
    return FailOpening(WindowFailure::deviceContext);
  }
  handles.context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
  if (handles.context == nullptr || x11::SyncAndTakeError() != 0) {
    return FailOpening(WindowFailure::renderingContext);
  }
  if (!glXMakeContextCurrent(display, handles.drawable, handles.drawable, handles.context)) {
    return FailOpening(WindowFailure::activateContext);
  }

  XMapRaised(display, handles.window);
  // Placed at the origin even where a window manager chose otherwise on mapping.
  XMoveWindow(display, handles.window, 0, 0);
  XSetInputFocus(display, handles.window, RevertToParent, CurrentTime);
  SetScreenSaverSuspended(display, true);
  AskForSwapInterval(display);
  x11::ForgetRefreshRate();
  x11::ForgetPolledInput();
  // Focus on a window the manager has not mapped yet is refused; that is no failure.
  x11::SyncAndTakeError();

  SetUpProjection(width, height);
  if (!SetUpGlState()) return FailOpening(WindowFailure::initialisation);
  return true;
}

void CloseDisplayWindow() {
  Display* display = x11::Connection();
  x11::ForgetPolledInput();
  // The display mode is never switched, so there is none to restore.
  handles.fullScreen = false;
  if (display == nullptr) return;
  x11::SyncAndTakeError();
  if (handles.context != nullptr) {
    if (!glXMakeContextCurrent(display, None, None, nullptr)) {
      ReportWindowFailure(WindowFailure::releaseContexts);
    }
    glXDestroyContext(display, handles.context);
    if (x11::SyncAndTakeError() != 0) ReportWindowFailure(WindowFailure::releaseRenderingContext);
    handles.context = nullptr;
  }
  if (handles.drawable != 0) {
    glXDestroyWindow(display, handles.drawable);
    if (x11::SyncAndTakeError() != 0) ReportWindowFailure(WindowFailure::releaseDeviceContext);
    handles.drawable = 0;
  }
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

void ClearWindowBuffers() {
  if (handles.context != nullptr) ClearGlBuffers();
}

void ReloadWindowTextures() {
  if (handles.context != nullptr) UploadCubeTextures(false);
}

void PresentFrame(const std::uint8_t* rgba, int width, int height, int zoom) {
  // Without a window presentation draws nothing.
  if (handles.context == nullptr) return;
  PresentPixelsWithGl(rgba, width, height, zoom, SwapDisplayBuffers);
}

void MoveDisplayWindow(int left, int top, int width, int height) {
  Display* display = x11::Connection();
  if (display == nullptr || handles.window == 0 || width <= 0 || height <= 0) return;
  XMoveResizeWindow(display, handles.window, left, top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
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
