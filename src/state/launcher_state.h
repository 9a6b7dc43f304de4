// launcher_state.h — the launcher's one process-wide record.
//
// Holds what the launcher knows between two passes of the main loop: which view is shown,
// the selection, scroll and paging positions, the overlay offset, the window placement and
// the two folders. Zero-filled before start-up; tests reset it with ResetLauncherState().
#pragma once

#include <cstdint>

// Longest folder path the launcher keeps, terminator included.
inline constexpr int kFolderPathCapacity = 3000;

// The picture last classified or decoded.
struct PictureInfo {
  std::int32_t kind = 0;  // from the name's extension; 0 = not a picture
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t format = 0;  // 6408 (GL_RGBA) after a decode
  std::uint32_t bitsPerPixel = 0;
};

struct LauncherState {
  int quitRequested = 0;
  int windowActive = 0;
  std::uint32_t textureNames[32] = {};
  char startDirectory[kFolderPathCapacity] = {};
  char currentFolder[kFolderPathCapacity] = {};
  PictureInfo currentPicture;
  int listShown = 0;
  int pictureShown = 0;
  int thumbnailsPending = 0;
  int selectedEntry = 0;
  int listScroll = 0;
  int firstThumbnail = 0;
  int thumbnailCellWidth = 0;
  int thumbnailCellHeight = 0;
  int pictureLoaded = 0;
  int shownEntry = 0;
  int relistPending = 0;
  int windowMode = 0;
  int panX = 0;
  int panY = 0;
  int windowX = 0;
  int windowY = 0;
  int desktopWidth = 0;
  int desktopHeight = 0;
  int frameCounter = 0;
};

extern LauncherState launcherState;

// Back to the zero-filled record of process start.
void ResetLauncherState();

// The three views. Exactly one is shown: the list while listShown is 1, the viewer while
// pictureShown is 1, the grid while both are 0.
// The list, from this pass on.
void ShowListView();
// The grid, drawn once at its step of the next pass.
void ShowThumbnailGrid();
bool GridShown();
