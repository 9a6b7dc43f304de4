/*
 * Looks up a mode's row, clamped into the table, and derives that mode's logical screen from the
 * desktop size by the row's rule.
 */
#include "state/window_modes.h"

#include <algorithm>
#include <iterator>

const WindowModeSetting& WindowModeOf(int mode) {
  return kWindowModes[std::clamp(mode, 0, static_cast<int>(std::size(kWindowModes)) - 1)];
}

LogicalSize LogicalSizeOf(int mode, int desktopWidth, int desktopHeight) {
  switch (WindowModeOf(mode).size) {
    case LogicalSizeRule::halfDesktop:
      // A 1921 wide desktop gives 960 − 1 = 959; a 1920 wide one gives 960.
      return {desktopWidth / 2 - desktopWidth % 2, desktopHeight / 2 - desktopHeight % 2};
    case LogicalSizeRule::wholeDesktop:
      return {desktopWidth, desktopHeight};
    case LogicalSizeRule::fixed1280x960:
      break;
  }
  return {1280, 960};
}
