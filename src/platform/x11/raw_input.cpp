// Raw input from XInput 2: every key and button press and release and every pointer motion on
// the desktop, whatever window has the focus, selected on the root window. The polled state
// (the keymap, the pointer's mask) stays what a binding reads; the raw events add what a poll
// cannot see: a tap that came and went between two polls, and that anything happened at all,
// which ends a rest.
//
// Telling a tap from a hold: each poll's answer is the server's state when it handled the poll's
// request, and an event's serial names the last request the server had handled when the event
// was made. A press whose serial is below that of a poll that saw the key held is the hold that
// poll saw; any other press followed by its release before a poll saw the key held is a tap.
#include <X11/extensions/XInput2.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/x11/x11_session.h"

namespace {

// What the polls and the raw events say of one key or button. Owned by the main loop's thread,
// like the connection.
struct Tracked {
  unsigned long seenHeldAt = 0;  // serial of the last poll that saw it held; 0: none
  bool pressedUnseen = false;    // pressed since, and no poll saw it held yet
  bool tapped = false;           // released again before any poll saw it: a tap to count
};

constexpr int kButtons = 32;
std::array<Tracked, 256> keys;
std::array<Tracked, kButtons> buttons;  // by logical button number, as the pointer's mask
int opcode = -1;                        // the extension's major opcode; -1 while not watched
bool news = false;                      // a raw event arrived since the last TakeRawInputNews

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

void Pressed(Tracked& tracked, unsigned long serial) {
  if (tracked.seenHeldAt != 0 && serial < tracked.seenHeldAt) return;  // the hold a poll saw
  tracked.pressedUnseen = true;
}

void Released(Tracked& tracked) {
  if (tracked.pressedUnseen) tracked.tapped = true;
  tracked.pressedUnseen = false;
}

void SeenHeld(Tracked& tracked, unsigned long serial) {
  tracked.seenHeldAt = serial;
  tracked.pressedUnseen = false;
}

bool TakeTap(Tracked& tracked) {
  const bool tapped = tracked.tapped;
  tracked.tapped = false;
  return tapped;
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
  switch (cookie.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      if (raw.detail >= 0 && raw.detail < static_cast<int>(keys.size())) {
        Tracked& key = keys[static_cast<std::size_t>(raw.detail)];
        if (cookie.evtype == XI_RawKeyPress) {
          Pressed(key, serial);
        } else {
          Released(key);
        }
      }
      break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const int button = LogicalButton(display, raw.detail);
      if (button >= 1 && button < kButtons) {
        Tracked& tracked = buttons[static_cast<std::size_t>(button)];
        if (cookie.evtype == XI_RawButtonPress) {
          Pressed(tracked, serial);
        } else {
          Released(tracked);
        }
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
  for (std::size_t code = 0; code < keys.size(); ++code) {
    if ((bits[code / 8] >> (code % 8)) & 1) SeenHeld(keys[code], serial);
  }
}

void SeenButtons(unsigned mask, unsigned long serial) {
  // The core mask has bits for buttons 1 to 5 only.
  for (int button = 1; button <= 5; ++button) {
    if ((mask & (Button1Mask << (button - 1))) != 0) {
      SeenHeld(buttons[static_cast<std::size_t>(button)], serial);
    }
  }
}

bool TakeKeyTap(KeyCode code) {
  return TakeTap(keys[code]);
}

bool TakeButtonTap(int button) {
  if (button < 1 || button >= kButtons) return false;
  return TakeTap(buttons[static_cast<std::size_t>(button)]);
}

void ForgetPointerMapping() {
  pointerMapRead = false;
}

}  // namespace x11
