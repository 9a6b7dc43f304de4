// The floor for the start-up benchmark: the least an X program must do to show one frame of
// the launcher's start-up size. It opens a 1920 × 1080 window of the default visual, maps it,
// and puts one 960 × 540 frame at zoom 2 that it made in the window's pixel format with
// MIT-SHM (XPutImage where the server has no shared memory); then it only puts that frame
// again when exposed, until it is told to end (SIGTERM, SIGINT or the close box).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bare_shared_image.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kZoom = 2;

volatile sig_atomic_t ending = 0;

extern "C" void OnSignal(int) {
  ending = 1;
}

}  // namespace

int main() {
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("bare window: no display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  XSetWindowAttributes windowAttributes{};
  windowAttributes.event_mask = ExposureMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, kWidth * kZoom, kHeight * kZoom, 0,
                    depth, InputOutput, visual, CWEventMask, &windowAttributes);
  XStoreName(display, window, "BARE");
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  const GC gc = XCreateGC(display, window, 0, nullptr);

  desk::BareSharedImage shared =
      desk::MakeBareSharedImage(display, kWidth * kZoom, kHeight * kZoom);
  XImage* image = shared.image;
  std::vector<char> plain;
  if (image == nullptr) {
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         kWidth * kZoom, kHeight * kZoom, 32, 0);
    plain.resize(static_cast<std::size_t>(image->bytes_per_line) * image->height);
    image->data = plain.data();
  }
  XMapRaised(display, window);

  // A frame that is not one colour, so that a half-shown one would be told apart, made
  // straight in the window's format: the least work a frame can take.
  for (int y = 0; y < kHeight * kZoom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < kWidth * kZoom; ++x) {
      const unsigned long red = static_cast<unsigned>(x / kZoom) & 0xFF;
      const unsigned long green = static_cast<unsigned>(y / kZoom) & 0xFF;
      const unsigned long pixel = (red << 16) | (green << 8) | 0x80;
      if (image->bits_per_pixel == 32) {
        row[x] = static_cast<std::uint32_t>(pixel);
      } else {
        XPutPixel(image, x, y, pixel);
      }
    }
  }
  const auto put = [&] {
    if (shared.image != nullptr) {
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth * kZoom, kHeight * kZoom, False);
    } else {
      XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth * kZoom, kHeight * kZoom);
    }
    XFlush(display);
  };
  put();

  while (ending == 0) {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == Expose && event.xexpose.count == 0) put();
      if (event.type == ClientMessage) ending = 1;
    }
    // Nothing to do but wait for the next event or signal.
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, 100);
  }
  if (shared.image != nullptr) {
    desk::ReleaseBareSharedImage(display, shared);
  } else {
    image->data = nullptr;
    XDestroyImage(image);
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
