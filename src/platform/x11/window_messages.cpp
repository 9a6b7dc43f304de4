// The message pump's source: one X event per call, read as what it asks of the launcher (raw
// input is read on the way, as the polls read it), and termination signals turned into close
// messages.
#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace platform {

bool TakeWindowMessage(WindowMessage& message) {
  message = {};
  x11::ReapFinishedChildren();
  if (x11::TakeTerminationSignal()) {
    message.closeRequested = true;
    return true;
  }
  Display* display = x11::Connection();
  if (display == nullptr) return false;
  XEvent event{};
  // Raw input is no message: the key state and the rest take it.
  do {
    if (XPending(display) == 0) return false;
    XNextEvent(display, &event);
    if (x11::IsRawInput(event)) x11::TakeRawInput(event);
  } while (x11::IsRawInput(event));
  if (x11::TakeKeyboardLayoutEvent(event)) return true;
  const Window window = x11::DisplayWindowHandle();
  if (window == 0 || event.xany.window != window) return true;
  switch (event.type) {
    case ClientMessage:
      // The window manager's close box and Alt+F4.
      if (event.xclient.message_type == x11::InternedAtom("WM_PROTOCOLS") &&
          static_cast<Atom>(event.xclient.data.l[0]) == x11::InternedAtom("WM_DELETE_WINDOW")) {
        message.closeRequested = true;
      }
      break;
    case UnmapNotify:  // minimised
      message.activeState = 0;
      break;
    case MapNotify:
    case FocusIn:
      message.activeState = 1;
      message.showAgain = true;
      break;
    case FocusOut:  // losing the focus without being minimised still counts as active
      message.activeState = 1;
      break;
    case Expose:  // uncovered, or shown for the first time: the window holds no frame there
      message.showAgain = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace platform
