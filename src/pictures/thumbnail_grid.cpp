#include "pictures/thumbnail_grid.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_navigation.h"
#include "browse/list_view.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "pictures/cell_samples.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/pauses.h"

namespace {

LauncherState& state = launcherState;

// Label lengths by logical width; other widths keep the length last set.
struct LabelCut {
  int screenWidth;
  int cutLength;
};
constexpr LabelCut kLabelCuts[] = {{320, 9}, {640, 18}, {1280, 36}, {1600, 36}};

struct PageShape {
  int columns;
  int rows;
  int Size() const { return columns * rows; }
};

PageShape CurrentPageShape() {
  const int cellWidth = state.thumbnailCellWidth;
  const int cellHeight = state.thumbnailCellHeight;
  if (cellWidth <= 0 || cellHeight <= 0) return {0, 0};
  return {(screenPlanes.width - 2) / cellWidth, (screenPlanes.height - 62) / cellHeight};
}

// Classifies names[k] and, when it is a BMP or JPEG, decodes it; both from the browsed
// folder, which is current only for the call. A folder that cannot be made current decodes
// nothing, rather than a file of the same name in the start directory.
void ClassifyAndDecode(const char* name) {
  platform::SetWorkingDirectory(state.currentFolder);
  textureLoader.ClassifyPicture(name, state.currentPicture);
  platform::SetWorkingDirectory(state.startDirectory);
  state.pictureLoaded = 0;
  if (textureLoader.decodable != 1) return;
  if (platform::SetWorkingDirectory(state.currentFolder) &&
      textureLoader.LoadPicture(name, state.currentPicture) == 1) {
    state.pictureLoaded = 1;
  }
  platform::SetWorkingDirectory(state.startDirectory);
  textureLoader.panGain = 3;
  textureLoader.overlayShown = 1;
}

// The shared steps for a grid cell, with the decode made by a worker: the same flags, sizes
// and count as a decode of the whole file, and the samples to draw when it was accepted.
std::shared_ptr<const CellSamples> ClassifyAndSample(const char* name,
                                                     const std::optional<CellJob>& job) {
  textureLoader.ClassifyPicture(name, state.currentPicture);
  state.pictureLoaded = 0;
  if (textureLoader.decodable != 1) return nullptr;
  std::shared_ptr<const CellSamples> samples;
  if (job) samples = WaitForCell(*job);
  if (samples && samples->decoded) {
    textureLoader.RecordDecode(samples->width, samples->height, state.currentPicture);
    state.pictureLoaded = 1;
  }
  textureLoader.panGain = 3;
  textureLoader.overlayShown = 1;
  return samples;
}

void DrawCell(int entry, int x, int y, const std::optional<CellJob>& job) {
  const int cellWidth = state.thumbnailCellWidth;
  const int cellHeight = state.thumbnailCellHeight;
  const char* name = EntryName(entry);
  const std::shared_ptr<const CellSamples> samples = ClassifyAndSample(name, job);
  if (state.pictureLoaded == 1) DrawCellSamples(*samples, x, y, kThumbnailIdBase + entry);
  // The frame covers the picture's first sample column and row.
  DrawRectOutline(x, y, x + cellWidth + 1, y + cellHeight + 1, 255, 255, 255);
  DrawRectOutline(x + 1, y + 1, x + cellWidth, y + cellHeight, 255, 255, 255);
  FormatText("%.*s", std::max(nameCutLength + 1, 0), name);
  DrawText(x + 6, y + cellHeight - 4, 255, 255, 255);
}

}  // namespace

void DrawThumbnailGrid() {
  if (state.thumbnailsPending != 1) return;
  for (const LabelCut& cut : kLabelCuts) {
    if (screenPlanes.width == cut.screenWidth) nameCutLength = cut.cutLength;
  }
  state.thumbnailsPending = 0;
  ClearScreen();
  const PageShape page = CurrentPageShape();
  RelistFolder();
  if (state.firstThumbnail < 1) state.firstThumbnail = 1;
  const int last = std::min(state.firstThumbnail + page.Size() - 1, entryTable.count);
  // Every cell's job is handed out first, so that the workers decode while cells are drawn.
  const std::vector<std::optional<CellJob>> cellJobs = BeginPageOfCells(state.firstThumbnail, last);
  int column = 0;
  int row = 0;
  for (int entry = state.firstThumbnail; entry <= last; ++entry) {
    const int x = state.thumbnailCellWidth * column + 10;
    const int y =
        screenPlanes.height - state.thumbnailCellHeight * row - state.thumbnailCellHeight - 31;
    if (column < page.columns - 1) {
      column += 1;
    } else {
      column = 0;
      if (row < page.rows - 1) row += 1;
    }
    DrawCell(entry, x, y, cellJobs[static_cast<std::size_t>(entry - state.firstThumbnail)]);
  }
  SaveScreen();
  state.selectedEntry = state.firstThumbnail;
  PrefetchAroundPage(page.Size());
}

void NextThumbnailPage() {
  ShowThumbnailGrid();
  state.firstThumbnail += CurrentPageShape().Size();
  if (state.firstThumbnail > entryTable.count) state.firstThumbnail = entryTable.count;
  platform::Pause(pause_ms::kPageTurn);
}

void PreviousThumbnailPage() {
  ShowThumbnailGrid();
  state.firstThumbnail -= CurrentPageShape().Size();
  if (state.firstThumbnail < 1) state.firstThumbnail = 1;
  platform::Pause(pause_ms::kPageTurn);
}

void OpenPicture(int k) {
  state.listShown = 0;
  ClassifyAndDecode(EntryName(k));
  platform::Pause(pause_ms::kPictureOpen);
  if (state.pictureLoaded == 1) {
    state.pictureShown = 1;
    state.shownEntry = k;
    state.panX = 0;
    state.panY = 0;
  }
}
