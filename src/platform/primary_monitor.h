// primary_monitor.h — which monitor the program treats as the screen, where the desktop
// spans several: the one Windows calls primary, whose size the system metrics give and whose
// top left corner is the origin of every screen position. Portable, so that the rule is tested
// in every build; the X11 backend hands it what RandR reports.
#pragma once

#include <span>

#include "platform/platform.h"

namespace platform {

// One monitor of the desktop, in the X screen's own coordinates.
struct MonitorArea {
  ScreenRect rect;
  bool primary = false;
};

// The monitor marked primary; where none is, the one that holds the screen's origin (0, 0);
// else the first. Monitors without an area count for nothing. With none at all (no RandR, or
// no monitor reported), the whole screen of the given size at the origin.
ScreenRect ChoosePrimaryMonitor(std::span<const MonitorArea> monitors, ScreenSize wholeScreen);

}  // namespace platform
