// Polled input and the desktop: keys from the server's keymap, buttons from the pointer's
// mask, both global whatever window has the focus, and the taps the raw events saw between two
// polls (raw_input.cpp); the pointer and window positions, counted from the primary screen's
// corner (desktop_area.cpp); sleeping. Polls made within a millisecond of each other share one
// answer of the server.
#include <time.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// One pass polls some thirty keys, the buttons several times and maps the cursor a few times,
// all within a fraction of a millisecond; each poll is a round trip to the server. An answer
// younger than this is still the state of the moment, so the calls of one burst share it;
// any pause, and every new pass after a wait, asks the server again.
constexpr auto kFreshFor = std::chrono::microseconds(1000);

template <typename T>
struct Polled {
  T value{};
  Clock::time_point taken{};
  bool held = false;

  template <typename Ask>
  const T& Get(Ask ask) {
    const Clock::time_point now = Clock::now();
    if (!held || now - taken >= kFreshFor) {
      value = ask();
      taken = now;
      held = true;
    }
    return value;
  }
};

struct Keymap {
  char bits[32] = {};
  unsigned long serial = 0;  // of the request that asked for it
};

struct Pointer {
  int rootX = 0;
  int rootY = 0;
  unsigned mask = 0;
  unsigned long serial = 0;
};

// Owned by the main loop's thread, like the connection.
Polled<Keymap> keymap;
Polled<Pointer> pointer;
Polled<platform::ScreenRect> windowRect;

const Pointer& PolledPointer(Display* display) {
  return pointer.Get([display] {
    Window root = 0;
    Window child = 0;
    int windowX = 0, windowY = 0;
    Pointer state;
    state.serial = NextRequest(display);
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &state.rootX, &state.rootY,
                  &windowX, &windowY, &state.mask);
    // The raw events that came before the answer are in the queue now.
    x11::TakeQueuedRawInput();
    return state;
  });
}

const Keymap& PolledKeymap(Display* display) {
  return keymap.Get([display] {
    Keymap state;
    state.serial = NextRequest(display);
    XQueryKeymap(display, state.bits);
    // What it saw held, any key, is no tap; then the raw events, those that came before the
    // answer among them, are read against it.
    x11::SeenKeymap(state.bits, state.serial);
    x11::TakeQueuedRawInput();
    return state;
  });
}

// Whether a button reads held for the pass: held now, or tapped since a poll last saw it.
bool ButtonDown(Display* display, int button, unsigned mask) {
  const Pointer& state = PolledPointer(display);
  return x11::PolledButton(button, (state.mask & mask) != 0, state.serial);
}

bool KeyDownOf(Display* display, const std::vector<KeyCode>& keycodes) {
  const Keymap& keys = PolledKeymap(display);
  bool down = false;
  for (KeyCode code : keycodes) {
    const bool held = ((keys.bits[code / 8] >> (code % 8)) & 1) != 0;
    // Every code is polled, so that no tap of one is left over for a later pass.
    down = x11::PolledKey(code, held, keys.serial) || down;
  }
  return down;
}

platform::ScreenRect AskWindowRect(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  int left = 0;
  int top = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
  return {left, top, left + attributes.width, top + attributes.height};
}

}  // namespace

namespace x11 {

void ForgetPolledInput() {
  keymap.held = false;
  pointer.held = false;
  windowRect.held = false;
}

}  // namespace x11

namespace platform {

bool KeyDown(int virtualKey) {
  Display* display = x11::Connection();
  if (display == nullptr) return false;
  if (virtualKey == kKeyRightButton) return ButtonDown(display, 3, Button3Mask);
  if (virtualKey == kKeyMiddleButton) return ButtonDown(display, 2, Button2Mask);
  const std::vector<KeyCode>* keycodes = x11::KeycodesOf(virtualKey);
  if (keycodes == nullptr || keycodes->empty()) return false;
  return KeyDownOf(display, *keycodes);
}

void BeginInputPass() {
  x11::BeginRawInputPass();
  // What arrived before the pass began is what its polls see: no reason to rest less.
  x11::TakeQueuedRawInput();
  x11::TakeRawInputNews();
}

ScreenPoint CursorPosition() {
  Display* display = x11::Connection();
  if (display == nullptr) return {};
  const Pointer& state = PolledPointer(display);
  const ScreenRect area = x11::DesktopArea();
  return {state.rootX - area.left, state.rootY - area.top};
}

ScreenRect DisplayWindowRect() {
  Display* display = x11::Connection();
  const Window window = x11::DisplayWindowHandle();
  if (display == nullptr || window == 0) return {};
  const ScreenRect onRoot =
      windowRect.Get([display, window] { return AskWindowRect(display, window); });
  if (onRoot.right <= onRoot.left) return {};  // the server could not say
  const ScreenRect area = x11::DesktopArea();
  return {onRoot.left - area.left, onRoot.top - area.top, onRoot.right - area.left,
          onRoot.bottom - area.top};
}

void Pause(int milliseconds) {
  x11::ForgetPolledInput();
  if (milliseconds <= 0) return;
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; the rest is still slept, the signal is handled later.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
