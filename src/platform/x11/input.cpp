// Polled input and the desktop: keys from the server's keymap, buttons from the pointer's
// mask, both global whatever window has the focus, and the taps the raw events saw between two
// polls (raw_input.cpp); the pointer and window positions on the root window; the default
// screen's size; sleeping. Polls made within a millisecond of each other share one answer of
// the server.
#include <time.h>

#include <array>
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
};

struct Pointer {
  int rootX = 0;
  int rootY = 0;
  unsigned mask = 0;
};

// Owned by the main loop's thread, like the connection.
Polled<Keymap> keymap;
Polled<Pointer> pointer;
Polled<platform::ScreenRect> windowRect;

// Keys and buttons a tap made count as held for the rest of the pass, by virtual-key code.
std::array<bool, 256> tappedThisPass{};

const Pointer& PolledPointer(Display* display) {
  return pointer.Get([display] {
    Window root = 0;
    Window child = 0;
    int windowX = 0, windowY = 0;
    Pointer state;
    const unsigned long serial = NextRequest(display);
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &state.rootX, &state.rootY,
                  &windowX, &windowY, &state.mask);
    // What came before the answer is in the queue now; what it saw held is no tap.
    x11::SeenButtons(state.mask, serial);
    x11::TakeQueuedRawInput();
    return state;
  });
}

const Keymap& PolledKeymap(Display* display) {
  return keymap.Get([display] {
    Keymap state;
    const unsigned long serial = NextRequest(display);
    XQueryKeymap(display, state.bits);
    x11::SeenKeymap(state.bits, serial);
    x11::TakeQueuedRawInput();
    return state;
  });
}

// Whether a key or button is held now, and whether a tap of it came since a poll last saw it.
struct Reading {
  bool held = false;
  bool tapped = false;
};

Reading ReadButton(Display* display, int button, unsigned mask) {
  Reading reading;
  reading.held = (PolledPointer(display).mask & mask) != 0;
  reading.tapped = x11::TakeButtonTap(button);
  return reading;
}

Reading ReadKey(Display* display, const std::vector<KeyCode>& keycodes) {
  const Keymap& keys = PolledKeymap(display);
  Reading reading;
  for (KeyCode code : keycodes) {
    // Every code's tap is taken, so that none is left over for a later pass.
    reading.tapped = x11::TakeKeyTap(code) || reading.tapped;
    reading.held = reading.held || ((keys.bits[code / 8] >> (code % 8)) & 1) != 0;
  }
  return reading;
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
  if (display == nullptr || virtualKey < 0 || virtualKey >= 256) return false;
  Reading reading;
  if (virtualKey == kKeyRightButton) {
    reading = ReadButton(display, 3, Button3Mask);
  } else if (virtualKey == kKeyMiddleButton) {
    reading = ReadButton(display, 2, Button2Mask);
  } else {
    const std::vector<KeyCode>* keycodes = x11::KeycodesOf(virtualKey);
    if (keycodes == nullptr || keycodes->empty()) return false;
    reading = ReadKey(display, *keycodes);
  }
  // A tap counts for the whole pass that met it; a hold is read afresh at every poll.
  bool& tapped = tappedThisPass[static_cast<std::size_t>(virtualKey)];
  tapped = tapped || reading.tapped;
  return reading.held || tapped;
}

void BeginInputPass() {
  tappedThisPass.fill(false);
  // What arrived before the pass began is what its polls see: no reason to rest less.
  x11::TakeQueuedRawInput();
  x11::TakeRawInputNews();
}

ScreenPoint CursorPosition() {
  Display* display = x11::Connection();
  if (display == nullptr) return {};
  const Pointer& state = PolledPointer(display);
  return {state.rootX, state.rootY};
}

ScreenRect DisplayWindowRect() {
  Display* display = x11::Connection();
  const Window window = x11::DisplayWindowHandle();
  if (display == nullptr || window == 0) return {};
  return windowRect.Get([display, window] { return AskWindowRect(display, window); });
}

ScreenSize DesktopSize() {
  Display* display = x11::Connection();
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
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
