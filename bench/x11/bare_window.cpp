// The floor for the start-up benchmark: the least a GL program must do to show one frame of
// the launcher's start-up size. It opens a 1920 × 1080 window with the same kind of GLX
// context (double-buffered, 16-bit colour and depth asked for), maps it, and presents one
// 960 × 540 frame at zoom 2 with glDrawPixels; then it only shows that frame again when
// exposed, until it is told to end (SIGTERM, SIGINT or the close box).
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kZoom = 2;

volatile sig_atomic_t ending = 0;

extern "C" void OnSignal(int) {
  ending = 1;
}

void Present(Display* display, GLXWindow drawable, const std::vector<std::uint8_t>& frame) {
  glPixelZoom(kZoom, kZoom);
  glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  glXSwapBuffers(display, drawable);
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
  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_DOUBLEBUFFER,
                            True,
                            GLX_RED_SIZE,
                            5,
                            GLX_GREEN_SIZE,
                            6,
                            GLX_BLUE_SIZE,
                            5,
                            GLX_DEPTH_SIZE,
                            16,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (configs == nullptr || count == 0) return 1;
  const GLXFBConfig config = configs[0];
  XFree(configs);
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
  if (visual == nullptr) return 1;
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes windowAttributes{};
  windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  windowAttributes.event_mask = ExposureMask;
  const Window window =
      XCreateWindow(display, root, 0, 0, kWidth * kZoom, kHeight * kZoom, 0, visual->depth,
                    InputOutput, visual->visual, CWColormap | CWEventMask, &windowAttributes);
  XFree(visual);
  XStoreName(display, window, "BARE");
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  const GLXWindow drawable = glXCreateWindow(display, config, window, nullptr);
  const GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
  glXMakeContextCurrent(display, drawable, drawable, context);
  XMapRaised(display, window);

  // A frame that is not one colour, so that a half-shown one would be told apart.
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    const std::size_t pixel = i / 4;
    frame[i] = static_cast<std::uint8_t>(pixel % kWidth);
    frame[i + 1] = static_cast<std::uint8_t>(pixel / kWidth);
    frame[i + 2] = 0x80;
    frame[i + 3] = 0xFF;
  }
  Present(display, drawable, frame);

  while (ending == 0) {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == Expose) Present(display, drawable, frame);
      if (event.type == ClientMessage) ending = 1;
    }
    // Nothing to do but wait for the next event or signal.
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, 100);
  }
  glXMakeContextCurrent(display, None, None, nullptr);
  glXDestroyContext(display, context);
  glXDestroyWindow(display, drawable);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
