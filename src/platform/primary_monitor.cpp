/*
 * Picks the screen's rectangle from the reported monitors in three passes, each taking the first
 * monitor with an area that meets its test: marked primary, then holding the origin, then any; the
 * whole-screen size is the last resort.
 */
#include "platform/primary_monitor.h"

#include <algorithm>

namespace platform {

namespace {

bool HasArea(const ScreenRect& rect) {
  return rect.right > rect.left && rect.bottom > rect.top;
}

bool HoldsOrigin(const ScreenRect& rect) {
  return rect.left <= 0 && rect.top <= 0 && rect.right > 0 && rect.bottom > 0;
}

}  // namespace

ScreenRect ChoosePrimaryMonitor(std::span<const MonitorArea> monitors, ScreenSize wholeScreen) {
  // Every pass skips monitors whose rectangle is empty or inverted.
  const auto first = [&](auto wanted) {
    return std::find_if(monitors.begin(), monitors.end(), [&](const MonitorArea& monitor) {
      return HasArea(monitor.rect) && wanted(monitor);
    });
  };
  auto chosen = first([](const MonitorArea& monitor) { return monitor.primary; });
  if (chosen == monitors.end()) {
    chosen = first([](const MonitorArea& monitor) { return HoldsOrigin(monitor.rect); });
  }
  if (chosen == monitors.end()) chosen = first([](const MonitorArea&) { return true; });
  if (chosen != monitors.end()) return chosen->rect;
  // Negative sizes are clamped: a size of (-1, 768) gives {0, 0, 0, 768}.
  return {0, 0, std::max(0, wholeScreen.width), std::max(0, wholeScreen.height)};
}

}  // namespace platform
