// list_view.cpp — the browsed folder as columns of coloured, clickable names.
//
// Redrawn from scratch on every pass: rows 8 pixels apart from the top edge down, columns
// 5 × nameCutLength pixels apart; every row stamps 12000 + its entry number. Names in the
// first column are drawn whole (up to what TextBuffer holds), later columns cut them to
// nameCutLength characters.
// Rows and columns outside the planes are clipped by the primitives.
#include "browse/list_view.h"

#include <algorithm>

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/window_modes.h"

int nameCutLength = 9;

namespace {

constexpr int kRowStep = 8;
constexpr int kTopMargin = 26;
constexpr int kLeftMargin = 10;
constexpr int kColumnCharWidth = 5;
constexpr int kRowSpaceReserved = 60;

struct RowColour {
  int red, green, blue;
};
constexpr RowColour kSelectedColour{255, 0, 0};
constexpr RowColour kFolderColour{255, 255, 0};
constexpr RowColour kOtherColour{0, 255, 0};

// Rows that fit one column: the height from the top edge down, less 60 pixels kept free.
int RowsPerColumn() {
  const LauncherState& state = launcherState;
  const int width = screenPlanes.width;
  const int height = screenPlanes.height;
  const int zoom = screenPlanes.zoom;
  const int base = height + state.panY - state.windowY * zoom;
  int avail = base;
  if (width == 1280) {
    // The 1280-wide window can be dragged down past the desktop; rows stop above that part.
    avail = base + (zoom != 0 ? state.windowY / zoom : 0);
    const int desktopHeight = platform::DesktopSize().height;
    const int overhang = height * zoom + state.windowY - desktopHeight;
    if (overhang > 0) avail -= overhang;
  }
  return (avail - kRowSpaceReserved) / kRowStep;
}

}  // namespace

void DrawListView() {
  LauncherState& state = launcherState;
  ClearScreen();
  nameCutLength = WindowModeOf(state.windowMode).listNameCut;
  state.pictureLoaded = 0;
  const int rowsPerColumn = RowsPerColumn();
  int column = 0;
  int row = 1;
  for (int k = std::max(state.listScroll, 0) + 1; k <= entryTable.count; ++k) {
    if (row > rowsPerColumn) {
      column += 1;
      row = 1;
    }
    if (column == 0) {
      FormatText("%s", entryTable.names[k]);
    } else {
      FormatTextCut(entryTable.names[k], static_cast<std::size_t>(std::max(nameCutLength, 0)));
    }
    RowColour colour = entryTable.kinds[k] == kEntryFolder ? kFolderColour : kOtherColour;
    if (k == state.selectedEntry) colour = kSelectedColour;
    DrawPickableText(state.panX + kColumnCharWidth * nameCutLength * column + kLeftMargin,
                     screenPlanes.height + state.panY - kTopMargin - kRowStep * row, colour.red,
                     colour.green, colour.blue, kListRowIdBase + k);
    row += 1;
  }
  SaveScreen();
}
