// window_modes.h — everything that differs between the three window sizes, as one table.
//
// windowMode indexes it: 0 = a logical 1280 × 960 at zoom 1, 1 = half the desktop at zoom 2
// (the size of start-up), 2 = the whole desktop at zoom 1. Switching sizes applies a row;
// the list view reads its name cut from the row of the current mode.
#pragma once

struct LogicalSize {
  int width = 0;
  int height = 0;
};

enum class LogicalSizeRule { fixed1280x960, halfDesktop, wholeDesktop };

struct WindowModeSetting {
  LogicalSizeRule size;
  int zoom;
  int thumbnailCell;  // width and height of a grid cell
  float zoomStep;     // the viewer's step once switched to this size
  int listNameCut;    // characters kept of a name after the list's first column
};

inline constexpr WindowModeSetting kWindowModes[] = {
    {LogicalSizeRule::fixed1280x960, 1, 200, 2.0f, 36},
    {LogicalSizeRule::halfDesktop, 2, 140, 3.0f, 36},
    {LogicalSizeRule::wholeDesktop, 1, 200, 2.0f, 64},
};

inline constexpr int kStartWindowMode = 1;
// Start-up takes mode 1's size, zoom and cell but leaves the viewer at step 4.0: the closest
// look at a picture until the user picks a size. F5 then gives the same size at step 3.0.
inline constexpr float kStartZoomStep = 4.0f;

// The row of a mode; a value outside 0 … 2 is taken as the nearest mode.
const WindowModeSetting& WindowModeOf(int mode);
// The logical screen of a mode on a desktop of this size. Half the desktop is made no larger
// than the desktop at zoom 2: an odd side loses one more.
LogicalSize LogicalSizeOf(int mode, int desktopWidth, int desktopHeight);
