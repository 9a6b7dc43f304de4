// The screen the program lives on: the primary monitor of RandR 1.5 (chosen by
// platform/primary_monitor.h), or the whole X screen where the server has no monitors to tell.
// Read at start and at each size switch, and kept in between, so that the window, the pointer's
// position and everything placed on the screen count from the same corner while a window lives.
#include <X11/extensions/Xrandr.h>

#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/primary_monitor.h"
#include "platform/x11/x11_session.h"

namespace {

// Owned by the main loop's thread, like the connection.
std::optional<platform::ScreenRect> desktopArea;

// The root window's size now (Xlib's own figures stay those of the connection's start).
platform::ScreenSize WholeScreen(Display* display) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
                   &depth) == 0) {
    const int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

// The active monitors RandR 1.5 reports; none where the server has no such RandR.
std::vector<platform::MonitorArea> Monitors(Display* display) {
  std::vector<platform::MonitorArea> monitors;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
    return monitors;
  }
  int count = 0;
  XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (found == nullptr) return monitors;
  for (int m = 0; m < count; ++m) {
    const XRRMonitorInfo& info = found[m];
    monitors.push_back(
        {{info.x, info.y, info.x + info.width, info.y + info.height}, info.primary != 0});
  }
  XRRFreeMonitors(found);
  return monitors;
}

platform::ScreenRect ReadDesktopArea(Display* display) {
  const std::vector<platform::MonitorArea> monitors = Monitors(display);
  return platform::ChoosePrimaryMonitor(monitors, WholeScreen(display));
}

}  // namespace

namespace x11 {

platform::ScreenRect DesktopArea() {
  Display* display = Connection();
  if (display == nullptr) return {};
  if (!desktopArea) desktopArea = ReadDesktopArea(display);
  return *desktopArea;
}

}  // namespace x11

namespace platform {

ScreenSize DesktopSize() {
  const ScreenRect area = x11::DesktopArea();
  return {area.right - area.left, area.bottom - area.top};
}

void ReadDesktopAgain() {
  desktopArea.reset();
}

}  // namespace platform
