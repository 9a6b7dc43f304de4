// tundralux_test_window TITLE SECONDS [static] — a stand-in for another program's window: a
// small top-level window with the exact title (WM_NAME and _NET_WM_NAME), shown until the time
// is up. With "static" it asks for StaticGravity, so that a window manager takes a position
// asked for it as the client area's rather than the frame's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  const bool staticGravity = argc == 4 && std::strcmp(argv[3], "static") == 0;
  if (argc != 3 && !staticGravity) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 160, 90, 0, 0, 0x808080);
  XStoreName(display, window, argv[1]);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(argv[1]),
                  static_cast<int>(std::strlen(argv[1])));
  if (staticGravity) {
    XSizeHints hints{};
    hints.flags = PWinGravity;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, window, &hints);
  }
  XMapWindow(display, window);
  XFlush(display);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
  return 0;
}
