// Polled input and the desktop: keys from the server's keymap, buttons from the pointer's
// mask, both global whatever window has the focus; the pointer and window positions on the
// root window; the default screen's size; sleeping.
#include <time.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

bool ButtonHeld(Display* display, unsigned buttonMask) {
  Window root = 0;
  Window child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                &windowY, &mask);
  return (mask & buttonMask) != 0;
}

}  // namespace

namespace platform {

bool KeyDown(int virtualKey) {
  Display* display = x11::Connection();
  if (display == nullptr) return false;
  if (virtualKey == kKeyRightButton) return ButtonHeld(display, Button3Mask);
  if (virtualKey == kKeyMiddleButton) return ButtonHeld(display, Button2Mask);
  const std::vector<KeyCode>* keycodes = x11::KeycodesOf(virtualKey);
  if (keycodes == nullptr || keycodes->empty()) return false;
  char keymap[32] = {};
  XQueryKeymap(display, keymap);
  for (KeyCode code : *keycodes) {
    if ((keymap[code / 8] >> (code % 8)) & 1) return true;
  }
  return false;
}

ScreenPoint CursorPosition() {
  Display* display = x11::Connection();
  if (display == nullptr) return {};
  Window root = 0;
  Window child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                &windowY, &mask);
  return {rootX, rootY};
}

ScreenRect DisplayWindowRect() {
  Display* display = x11::Connection();
  const Window window = x11::DisplayWindowHandle();
  if (display == nullptr || window == 0) return {};
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  int left = 0;
  int top = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
  return {left, top, left + attributes.width, top + attributes.height};
}

ScreenSize DesktopSize() {
  Display* display = x11::Connection();
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

void Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; the rest is still slept, the signal is handled later.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
