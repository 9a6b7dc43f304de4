// test_monitors.h — monitors of the tests' own on an Xvfb screen, made with RandR 1.5 as
// `xrandr --setmonitor` makes them.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace e2e {

struct TestMonitor {
  const char* name;
  int x;
  int y;
  int width;
  int height;
  bool primary;
};

// Two monitors side by side on a screen of 3200 × 1136: a 1280 × 1024 one at the origin, and
// the primary one, 1920 × 1080 (the size of the tests' usual screen), to its right and 56
// rows lower.
inline constexpr char kTwoMonitorScreen[] = "3200x1136x24";
inline const std::vector<TestMonitor> kTwoMonitors = {
    {"left", 0, 0, 1280, 1024, false},
    {"right", 1280, 56, 1920, 1080, true},
};

// Sets the monitors; the first takes the server's output, so that the server's own monitor
// of the whole screen is no longer listed. False when the server has no RandR 1.5.
bool SetMonitors(Display* display, const std::vector<TestMonitor>& monitors);
// Removes monitors set before: the server lists its own again.
void RemoveMonitors(Display* display, const std::vector<TestMonitor>& monitors);

}  // namespace e2e
