// Polled input and the desktop: keys from the server's keymap, buttons from the pointer's
// mask, both global whatever window has the focus; the pointer and window positions on the
// root window; the default screen's size; sleeping.
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

// The keysyms standing for each virtual-key code; a key is down when any of them is.
struct KeyBinding {
  int virtualKey;
  KeySym keysyms[2];
};
constexpr KeyBinding kKeyBindings[] = {
    {platform::kKeyShift, {XK_Shift_L, XK_Shift_R}},
    {platform::kKeyEscape, {XK_Escape, NoSymbol}},
    {platform::kKey0 + 0, {XK_0, NoSymbol}},
    {platform::kKey0 + 1, {XK_1, NoSymbol}},
    {platform::kKey0 + 2, {XK_2, NoSymbol}},
    {platform::kKey0 + 3, {XK_3, NoSymbol}},
    {platform::kKey0 + 4, {XK_4, NoSymbol}},
    {platform::kKey0 + 5, {XK_5, NoSymbol}},
    {platform::kKey0 + 6, {XK_6, NoSymbol}},
    {platform::kKey0 + 7, {XK_7, NoSymbol}},
    {platform::kKey0 + 8, {XK_8, NoSymbol}},
    {platform::kKey0 + 9, {XK_9, NoSymbol}},
    {platform::kKeyM, {XK_m, NoSymbol}},
    {platform::kKeyN, {XK_n, NoSymbol}},
    {platform::kKeyP, {XK_p, NoSymbol}},
    {platform::kKeyR, {XK_r, NoSymbol}},
    {platform::kKeyT, {XK_t, NoSymbol}},
    {platform::kKeyF5, {XK_F5, NoSymbol}},
    {platform::kKeyF6, {XK_F6, NoSymbol}},
    {platform::kKeyF7, {XK_F7, NoSymbol}},
    {platform::kKeyF8, {XK_F8, NoSymbol}},
    {platform::kKeyComma, {XK_comma, NoSymbol}},
    {platform::kKeyFullStop, {XK_period, NoSymbol}},
    {platform::kKeyLeftBracket, {XK_bracketleft, NoSymbol}},
    {platform::kKeyRightBracket, {XK_bracketright, NoSymbol}},
};

// Keycodes depend on the server's keymap: looked up once, by keysym.
struct MappedKey {
  int virtualKey;
  std::vector<KeyCode> keycodes;
};

const std::vector<MappedKey>& MappedKeys(Display* display) {
  static std::vector<MappedKey> mapped = [display] {
    std::vector<MappedKey> keys;
    for (const KeyBinding& binding : kKeyBindings) {
      MappedKey key{binding.virtualKey, {}};
      for (KeySym keysym : binding.keysyms) {
        if (keysym == NoSymbol) continue;
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code != 0) key.keycodes.push_back(code);
      }
      keys.push_back(key);
    }
    return keys;
  }();
  return mapped;
}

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
  for (const MappedKey& key : MappedKeys(display)) {
    if (key.virtualKey != virtualKey) continue;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    for (KeyCode code : key.keycodes) {
      if ((keymap[code / 8] >> (code % 8)) & 1) return true;
    }
    return false;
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
