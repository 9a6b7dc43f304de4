// tundralux_screenshot FILE.png — saves the whole screen of $DISPLAY as a PNG (scripts/run
// uses it to show what the launcher drew on a display of its own).
#include <cstdio>

#include "x_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  const int screen = DefaultScreen(display);
  const e2e::Image image =
      e2e::Capture(display, DefaultRootWindow(display), DisplayWidth(display, screen),
                   DisplayHeight(display, screen));
  XCloseDisplay(display);
  if (!e2e::SavePng(argv[1], image)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
