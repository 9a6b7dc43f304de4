// Raw input from XInput 2: every key and button press and release and every pointer motion on
// the desktop, whatever window has the focus, selected on the root window. The polled state
// (the keymap, the pointer's mask) stays what a binding reads; the raw events add what a poll
// cannot see: a tap that came and went between two polls, and that anything happened at all,
// which ends a rest.
//
// Telling a tap from a hold (platform/key_taps.h) takes stamps: each poll's answer is the
// server's state when it handled the poll's request, and an event's serial names the last
// request the server had handled when the event was made. So a poll made with request S saw
// every event of serial S - 1 or less.
#include <X11/extensions/XInput2.h>

#include <cstdint>
#include <vector>

#include "platform/key_taps.h"
#include "platform/x11/x11_session.h"

namespace {

// Owned by the main loop's thread, like the connection.
platform::KeyTaps keys;     // by keycode
platform::KeyTaps buttons;  // by logical button number, as the pointer's mask
int opcode = -1;            // the extension's major opcode; -1 while not watched
bool news = false;          // a raw event arrived since the last TakeRawInputNews

// The stamp up to which a poll made with the request of that serial saw.
std::uint64_t SeenUpTo(unsigned long serial) {
  return serial > 0 ? serial - 1 : 0;
}

// Physical button numbers of the raw events to the logical ones of the pointer's mask.
std::vector<unsigned char> pointerMap;
bool pointerMapRead = false;

int LogicalButton(Display* display, int physical) {
  if (!pointerMapRead) {
    pointerMap.assign(256, 0);
    const int count = XGetPointerMapping(display, pointerMap.data(), 256);
    pointerMap.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    pointerMapRead = true;
  }
  if (physical >= 1 && static_cast<std::size_t>(physical) <= pointerMap.size()) {
    return pointerMap[static_cast<std::size_t>(physical - 1)];
  }
  return physical;
}

Bool IsRawEvent(Display*, XEvent* event, XPointer) {
  return x11::IsRawInput(*event) ? True : False;
}

}  // namespace

namespace x11 {

bool WatchRawInput() {
  Display* display = Connection();
  if (display == nullptr) return false;
  int event = 0;
  int error = 0;
  int major = 2;
  int minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2) {
    opcode = -1;
    return false;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  if (SyncAndTakeError() != 0) {
    opcode = -1;
    return false;
  }
  return true;
}

bool RawInputWatched() {
  return opcode >= 0 && Connection() != nullptr;
}

bool IsRawInput(const XEvent& event) {
  return opcode >= 0 && event.type == GenericEvent && event.xcookie.extension == opcode;
}

void TakeRawInput(XEvent& event) {
  Display* display = Connection();
  if (display == nullptr || !IsRawInput(event)) return;
  news = true;
  XGenericEventCookie& cookie = event.xcookie;
  if (!XGetEventData(display, &cookie)) return;
  // A cookie whose data another reader of the connection took has none left.
  if (cookie.data == nullptr) {
    XFreeEventData(display, &cookie);
    return;
  }
  const auto& raw = *static_cast<const XIRawEvent*>(cookie.data);
  const unsigned long serial = raw.serial;
  const bool pressed = cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawButtonPress;
  switch (cookie.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      if (pressed) {
        keys.Pressed(raw.detail, serial);
      } else {
        keys.Released(raw.detail);
      }
      break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const int button = LogicalButton(display, raw.detail);
      if (pressed) {
        buttons.Pressed(button, serial);
      } else {
        buttons.Released(button);
      }
      break;
    }
    default:  // motion: news only
      break;
  }
  XFreeEventData(display, &cookie);
}

void TakeQueuedRawInput() {
  Display* display = Connection();
  if (display == nullptr || opcode < 0) return;
  XEvent event{};
  while (XCheckIfEvent(display, &event, IsRawEvent, nullptr)) TakeRawInput(event);
}

bool TakeRawInputNews() {
  const bool had = news;
  news = false;
  return had;
}

void SeenKeymap(const char bits[32], unsigned long serial) {
  for (int code = 0; code < 256; ++code) {
    if ((bits[code / 8] >> (code % 8)) & 1) keys.SeenHeld(code, SeenUpTo(serial));
  }
}

bool PolledKey(KeyCode code, bool held, unsigned long serial) {
  return keys.Polled(code, held, SeenUpTo(serial));
}

bool PolledButton(int button, bool held, unsigned long serial) {
  return buttons.Polled(button, held, SeenUpTo(serial));
}

void BeginRawInputPass() {
  keys.BeginPass();
  buttons.BeginPass();
}

void ForgetPointerMapping() {
  pointerMapRead = false;
}

}  // namespace x11
