// Which monitor is the screen: the rectangle chosen for layouts of one, two and three
// monitors, with and without one marked primary, and without any monitor reported.
#include "platform/primary_monitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MonitorArea;
using platform::ScreenRect;

// Builds an area from origin and size, with right = left + width and bottom = top + height:
// Monitor(1920, 56, 1280, 1024) gives {1920, 56, 3200, 1080}. A width and height of 0 gives an
// empty rectangle.
MonitorArea Monitor(int left, int top, int width, int height, bool primary = false) {
  return {{left, top, left + width, top + height}, primary};
}

// One case: the monitors in the order they are reported, the whole screen's size for when no
// monitor is reported, and the rectangle expected back.
struct Layout {
  const char* what;
  std::vector<MonitorArea> monitors;
  platform::ScreenSize wholeScreen;
  ScreenRect chosen;
};

// The expected rectangles set the order of choice. First comes the first monitor marked primary
// that has an area. Failing that, the monitor at (0, 0) wherever it is listed, then the first one
// listed. With an empty list, the whole screen from (0, 0) is chosen, and a size of 0 × 0 gives an
// all-zero rectangle.
TEST(PrimaryMonitorTest, ChoosesTheRectangleOfEachLayout) {
  const Layout layouts[] = {
      {"primary on the right of two alike",
       {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080, true)},
       {3840, 1080},
       {1920, 0, 3840, 1080}},
      {"primary on the left of two alike",
       {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 1920, 1080)},
       {3840, 1080},
       {0, 0, 1920, 1080}},
      {"stacked vertically, primary below",
       {Monitor(0, 0, 1920, 1080), Monitor(0, 1080, 1920, 1080, true)},
       {1920, 2160},
       {0, 1080, 1920, 2160}},
      {"mixed sizes, the smaller primary and lower than the top",
       {Monitor(0, 0, 1920, 1080), Monitor(1920, 56, 1280, 1024, true)},
       {3200, 1080},
       {1920, 56, 3200, 1080}},
      {"mixed sizes, none primary: the one at the origin, listed second",
       {Monitor(1280, 0, 1920, 1080), Monitor(0, 0, 1280, 1024)},
       {3200, 1080},
       {0, 0, 1280, 1024}},
      {"none primary and none at the origin: the first",
       {Monitor(1280, 200, 1920, 1080), Monitor(0, 100, 1280, 1024)},
       {3200, 1280},
       {1280, 200, 3200, 1280}},
      {"one monitor, not marked", {Monitor(0, 0, 2560, 1440)}, {2560, 1440}, {0, 0, 2560, 1440}},
      {"one monitor smaller than the screen",
       {Monitor(0, 0, 1280, 1024, true)},
       {1920, 1080},
       {0, 0, 1280, 1024}},
      {"a primary without an area counts for nothing",
       {Monitor(1920, 0, 0, 0, true), Monitor(1920, 0, 1920, 1080), Monitor(0, 0, 1920, 1080)},
       {3840, 1080},
       {0, 0, 1920, 1080}},
      {"of two marked primary, the first",
       {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1280, 1024, true),
        Monitor(3200, 0, 800, 600, true)},
       {4000, 1080},
       {1920, 0, 3200, 1024}},
      {"no RandR: the whole screen", {}, {1920, 1080}, {0, 0, 1920, 1080}},
      {"no RandR, no size", {}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    // Each edge is checked on its own line, so a failure names the differing edge under the
    // layout's trace text.
    const ScreenRect chosen = platform::ChoosePrimaryMonitor(layout.monitors, layout.wholeScreen);
    EXPECT_EQ(chosen.left, layout.chosen.left);
    EXPECT_EQ(chosen.top, layout.chosen.top);
    EXPECT_EQ(chosen.right, layout.chosen.right);
    EXPECT_EQ(chosen.bottom, layout.chosen.bottom);
  }
}

}  // namespace
