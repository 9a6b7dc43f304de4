// A small modal dialog of our own: the caption as its title, the text line by line, an icon
// mark and an OK button (or Yes and No). The default button (OK, Yes) answers to Enter; Escape,
// the close box and an interrupt or termination signal answer OK or No. Events of other
// windows that arrive meanwhile are kept and given back to the queue afterwards. Without a
// display the box goes to standard error.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

// Sizes in pixels: the margin parts the icon, the text, the buttons and the window's edges from
// each other; the icon is a square of kIconSize.
constexpr int kMargin = 16;
constexpr int kIconSize = 24;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;

// The answer a button gives when pressed, with its top-left corner in the window, which Layout
// sets.
struct DialogButton {
  const char* label;
  bool answer;
  int x = 0;
  int y = 0;
};

// All a box needs across Layout, Draw and RunDialog. With font null, the text is measured with a
// fixed 6-pixel character width, 13-pixel line and 10-pixel ascent.
struct Dialog {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  std::vector<std::string> lines;
  MessageIcon icon = MessageIcon::information;
  std::vector<DialogButton> buttons;
  int width = 0;
  int height = 0;
};

// Splits only at '\n', so there is always at least one line: "" gives one empty line, and "a\n"
// gives "a" and an empty line that still takes a line's height.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(*c);
    }
  }
  return lines;
}

int TextWidth(const Dialog& dialog, const std::string& text) {
  if (dialog.font == nullptr) return static_cast<int>(text.size()) * 6;
  return XTextWidth(dialog.font, text.data(), static_cast<int>(text.size()));
}

int LineHeight(const Dialog& dialog) {
  // The two extra pixels are spacing between lines.
  return dialog.font == nullptr ? 13 : dialog.font->ascent + dialog.font->descent + 2;
}

int Ascent(const Dialog& dialog) {
  return dialog.font == nullptr ? 10 : dialog.font->ascent;
}

// Scales 8-bit components to X's 16-bit ones: 255 * 257 = 65535. Where the colormap cannot give
// the colour, the icon is drawn in black.
unsigned long Colour(Display* display, unsigned red, unsigned green, unsigned blue) {
  XColor colour{};
  colour.red = static_cast<unsigned short>(red * 257);
  colour.green = static_cast<unsigned short>(green * 257);
  colour.blue = static_cast<unsigned short>(blue * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour) == 0) {
    return BlackPixel(display, DefaultScreen(display));
  }
  return colour.pixel;
}

// Sizes the box round its text and buttons and sets the buttons right-aligned under both. Example
// with two buttons and a 200-pixel widest line: buttonsWidth = 2 * 88 = 176, width = max(48 + 24 +
// 200, 192) = 272 (never below 240), and the buttons sit at x 96 and 184, the second ending 16
// pixels from the right edge. The height is the taller of icon and text, with margins above and
// below, plus the button row and a margin.
void Layout(Dialog& dialog) {
  int textWidth = 0;
  for (const std::string& line : dialog.lines) {
    textWidth = std::max(textWidth, TextWidth(dialog, line));
  }
  const int buttonsWidth = static_cast<int>(dialog.buttons.size()) * (kButtonWidth + kMargin);
  dialog.width = std::max(kMargin * 3 + kIconSize + textWidth, buttonsWidth + kMargin);
  dialog.width = std::max(dialog.width, 240);
  const int textHeight = static_cast<int>(dialog.lines.size()) * LineHeight(dialog);
  const int top = kMargin + std::max(kIconSize, textHeight) + kMargin;
  dialog.height = top + kButtonHeight + kMargin;
  int x = dialog.width - buttonsWidth;
  for (DialogButton& button : dialog.buttons) {
    button.x = x;
    button.y = top;
    x += kButtonWidth + kMargin;
  }
}

// Centres on the baseline: with ascent 10 in a 24-pixel box the baseline falls at y + 16.
void DrawCentred(const Dialog& dialog, const char* text, int x, int y, int width, int height) {
  const int length = static_cast<int>(std::strlen(text));
  const int textX = x + (width - TextWidth(dialog, text)) / 2;
  const int textY = y + (height + Ascent(dialog)) / 2 - 1;
  XDrawString(dialog.display, dialog.window, dialog.gc, textX, textY, text, length);
}

// Repaints the whole box each time, so a single Expose pass is enough to restore it.
void Draw(const Dialog& dialog) {
  Display* display = dialog.display;
  const int screen = DefaultScreen(display);
  XSetForeground(display, dialog.gc, WhitePixel(display, screen));
  XFillRectangle(display, dialog.window, dialog.gc, 0, 0, static_cast<unsigned>(dialog.width),
                 static_cast<unsigned>(dialog.height));
  // The icon: a coloured disc with its mark.
  const char* mark = dialog.icon == MessageIcon::information ? "i"
                     : dialog.icon == MessageIcon::stop      ? "x"
                                                             : "!";
  const unsigned long iconColour =
      dialog.icon == MessageIcon::information ? Colour(display, 40, 90, 200)
      : dialog.icon == MessageIcon::stop      ? Colour(display, 200, 30, 30)
                                              : Colour(display, 220, 170, 0);
  XSetForeground(display, dialog.gc, iconColour);
  // Angles are in 64ths of a degree: 360 * 64 is the full disc.
  XFillArc(display, dialog.window, dialog.gc, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
  XSetForeground(display, dialog.gc, WhitePixel(display, screen));
  DrawCentred(dialog, mark, kMargin, kMargin, kIconSize, kIconSize);

  XSetForeground(display, dialog.gc, BlackPixel(display, screen));
  const int textX = kMargin * 2 + kIconSize;
  int baseline = kMargin + Ascent(dialog);
  for (const std::string& line : dialog.lines) {
    XDrawString(display, dialog.window, dialog.gc, textX, baseline, line.data(),
                static_cast<int>(line.size()));
    baseline += LineHeight(dialog);
  }
  // Index 0 is the default button, the one Enter answers with.
  for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
    const DialogButton& button = dialog.buttons[i];
    XDrawRectangle(display, dialog.window, dialog.gc, button.x, button.y, kButtonWidth - 1,
                   kButtonHeight - 1);
    // The default button wears a second frame.
    if (i == 0) {
      XDrawRectangle(display, dialog.window, dialog.gc, button.x + 2, button.y + 2,
                     kButtonWidth - 5, kButtonHeight - 5);
    }
    DrawCentred(dialog, button.label, button.x, button.y, kButtonWidth, kButtonHeight);
  }
  XFlush(display);
}

// Edges are half-open, so neighbouring buttons never both match; nullptr where the release was not
// over a button.
const DialogButton* ButtonAt(const Dialog& dialog, int x, int y) {
  for (const DialogButton& button : dialog.buttons) {
    if (x >= button.x && x < button.x + kButtonWidth && y >= button.y &&
        y < button.y + kButtonHeight) {
      return &button;
    }
  }
  return nullptr;
}

// Builds the window unmapped; the caller maps it after the GC is ready.
Window CreateDialogWindow(Dialog& dialog, const char* caption) {
  Display* display = dialog.display;
  const int screen = DefaultScreen(display);
  // Centred on the primary screen, as Windows centres its boxes.
  const platform::ScreenRect area = x11::DesktopArea();
  const int x = area.left + std::max(0, (area.right - area.left - dialog.width) / 2);
  const int y = area.top + std::max(0, (area.bottom - area.top - dialog.height) / 2);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                          static_cast<unsigned>(dialog.width), static_cast<unsigned>(dialog.height),
                          1, BlackPixel(display, screen), WhitePixel(display, screen));
  // The title goes both as the legacy name and as UTF-8 in _NET_WM_NAME, for window managers that
  // read either.
  XStoreName(display, window, caption);
  XChangeProperty(display, window, x11::InternedAtom("_NET_WM_NAME"),
                  x11::InternedAtom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption),
                  static_cast<int>(std::strlen(caption)));
  const Atom dialogType = x11::InternedAtom("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display, window, x11::InternedAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
  // With this protocol, the close box sends a ClientMessage the loop answers, rather than the
  // window manager killing the connection.
  Atom deleteWindow = x11::InternedAtom("WM_DELETE_WINDOW");
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSizeHints* sizeHints = XAllocSizeHints();
  if (sizeHints != nullptr) {
    // Equal minimum and maximum sizes keep the box from being resized away from the layout Draw
    // assumes.
    sizeHints->flags = PPosition | PMinSize | PMaxSize;
    sizeHints->x = x;
    sizeHints->y = y;
    sizeHints->min_width = sizeHints->max_width = dialog.width;
    sizeHints->min_height = sizeHints->max_height = dialog.height;
    XSetWMNormalHints(display, window, sizeHints);
    XFree(sizeHints);
  }
  // Expose to redraw, KeyPress for Enter and Escape, ButtonRelease so a click answers on release,
  // StructureNotify for the MapNotify that lets focus be set.
  XSelectInput(display, window,
               ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask);
  return window;
}

// Waits until the connection has something to read, a signal arrives or a short while has
// passed, so that a termination signal is noticed while nobody touches the box.
void WaitForConnection(Display* display) {
  constexpr int kSignalCheckMs = 100;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  // The result is not needed: the loop checks the signal and XPending again either way.
  poll(&connection, 1, kSignalCheckMs);
}

// Runs the dialog until it is answered. An interrupt or termination closes it as Escape does
// and is left pending, so that the launcher's message pump still ends the program.
bool RunDialog(Dialog& dialog, bool escapeAnswer) {
  Display* display = dialog.display;
  std::vector<XEvent> others;
  bool answered = false;
  bool answer = false;
  while (!answered) {
    // Checked before each event, so a signal ends the box within one wait of at most 100 ms.
    if (x11::TerminationSignalPending()) {
      answer = escapeAnswer;
      break;
    }
    // Waiting rather than blocking in XNextEvent keeps the signal check running while no events
    // come.
    if (XPending(display) == 0) {
      WaitForConnection(display);
      continue;
    }
    XEvent event{};
    XNextEvent(display, &event);
    // Events for the launcher's windows are held back, not handled, so its state is untouched
    // while the box is up.
    if (event.xany.window != dialog.window) {
      others.push_back(event);
      continue;
    }
    switch (event.type) {
      case MapNotify:
        // Focus is set only once the window is mapped; X refuses it for a window not yet viewable.
        XSetInputFocus(display, dialog.window, RevertToParent, CurrentTime);
        break;
      case Expose:
        // Only the last of a series of exposures draws, once, since Draw paints everything.
        if (event.xexpose.count == 0) Draw(dialog);
        break;
      case KeyPress: {
        // Index 0 is the key's unshifted symbol, so Enter and Escape are recognised whatever the
        // modifiers.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter) {
          answer = dialog.buttons.front().answer;
          answered = true;
        } else if (key == XK_Escape) {
          answer = escapeAnswer;
          answered = true;
        }
        break;
      }
      case ButtonRelease:
        if (const DialogButton* button = ButtonAt(dialog, event.xbutton.x, event.xbutton.y)) {
          answer = button->answer;
          answered = true;
        }
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == x11::InternedAtom("WM_DELETE_WINDOW")) {
          answer = escapeAnswer;
          answered = true;
        }
        break;
      default:
        break;
    }
  }
  // The launcher's own events are handled later, in their order.
  for (auto event = others.rbegin(); event != others.rend(); ++event) {
    // XPutBackEvent puts each event at the head of the queue, so putting them back from last to
    // first leaves them in their arrival order.
    XPutBackEvent(display, &*event);
  }
  return answer;
}

}  // namespace

namespace platform {

// Returns true for OK or Yes, false for No. Escape, the close box and a signal give true in an OK
// box and false (No) in a Yes/No box.
bool ShowMessageBox(const char* caption, const char* text, MessageIcon icon,
                    MessageButtons buttons) {
  Display* display = x11::Connection();
  const bool yesNo = buttons == MessageButtons::yesNo;
  if (display == nullptr) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // Printed to standard error, the box has no answer to wait for: an OK box reads as answered
    // OK, a Yes/No box as No.
    return !yesNo;
  }
  Dialog dialog;
  dialog.display = display;
  dialog.lines = SplitLines(text);
  dialog.icon = icon;
  // May be nullptr where the server has no such font; the box is still measured and drawn, with
  // the server's default font in the GC.
  dialog.font = XLoadQueryFont(display, "fixed");
  if (yesNo) {
    dialog.buttons = {{"Yes", true}, {"No", false}};
  } else {
    dialog.buttons = {{"OK", true}};
  }
  Layout(dialog);
  dialog.window = CreateDialogWindow(dialog, caption);
  dialog.gc = XCreateGC(display, dialog.window, 0, nullptr);
  if (dialog.font != nullptr) XSetFont(display, dialog.gc, dialog.font->fid);
  XMapRaised(display, dialog.window);
  // The window's resources are given back only after the answer, in the order GC, font, window;
  // the flush makes the server remove the box at once.
  const bool answer = RunDialog(dialog, !yesNo);
  XFreeGC(display, dialog.gc);
  if (dialog.font != nullptr) XFreeFont(display, dialog.font);
  XDestroyWindow(display, dialog.window);
  XFlush(display);
  return answer;
}

}  // namespace platform
