/*
 * Gives the tests their own Xlib connection for driving the launcher. The constructor opens the
 * display and installs an error handler that discards X errors on every connection in the process.
 * FindWindow looks for a window among the root's direct children by its WM_NAME, then reads that
 * window's size, map state and root-relative origin. The pointer, key and button methods inject
 * events through XTest and end with XSync, so the server has taken each event before the test goes
 * on.
 */
#include "x_driver.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace e2e {
namespace {

// The launcher's windows come and go (a size switch reopens the window on every pass while
// its key is held); asking about one that just vanished is no failure of the test.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

XDriver::XDriver(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
  XSetErrorHandler(IgnoreError);
}

XDriver::~XDriver() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

WindowGeometry XDriver::FindWindow(const std::string& title) {
  WindowGeometry found;
  // When the display could not be opened, the result is window 0 with every other field zeroed.
  if (display_ == nullptr) return found;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
    return found;
  }
  // The loop stops at the first exact name match, and only windows that are direct children of the
  // root are checked.
  for (unsigned i = 0; i < count && found.window == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found.window = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  if (found.window == 0) return found;
  XWindowAttributes attributes{};
  // If the window vanishes after being found, an empty geometry is returned rather than a
  // half-filled one.
  if (XGetWindowAttributes(display_, found.window, &attributes) == 0) return WindowGeometry{};
  Window child = 0;
  // Translating the window's own (0,0) gives its position on the root, whereas attributes.x and
  // attributes.y would be relative to its parent.
  if (XTranslateCoordinates(display_, found.window, DefaultRootWindow(display_), 0, 0, &found.x,
                            &found.y, &child) == 0) {
    return WindowGeometry{};
  }
  found.width = attributes.width;
  found.height = attributes.height;
  found.viewable = attributes.map_state == IsViewable;
  return found;
}

Image XDriver::CaptureWindow(const WindowGeometry& window) {
  return Capture(display_, window.window, window.width, window.height);
}

void XDriver::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XDriver::SetKey(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  // A keysym with no keycode in the current keyboard map is silently dropped, for both the press
  // and the release.
  if (code == 0) return;
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XSync(display_, False);
}

void XDriver::SetButton(unsigned button, bool down) {
  XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
  XSync(display_, False);
}

void XDriver::SendDeleteWindow(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // With format 32, data.l carries atoms: l[0] names the WM_DELETE_WINDOW protocol and l[1] is its
  // timestamp.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, X delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

}  // namespace e2e
