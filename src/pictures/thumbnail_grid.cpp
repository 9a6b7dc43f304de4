#include "pictures/thumbnail_grid.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/list_view.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "display/window_answer.h"
#include "pictures/answered_decode.h"
#include "pictures/cell_samples.h"
#include "pictures/decode_ahead.h"
#include "pictures/provisional_picture.h"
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

// The pan gain a grid cell's decode leaves, whatever its outcome.
constexpr int kOpenedPanGain = 3;

// Classifies names[k] and, when it is a BMP or JPEG, decodes it from the folder the listing
// was read from (the start directory when the browsed folder cannot be entered).
void ClassifyAndDecode(const char* name) {
  textureLoader.ClassifyPicture(name, state.currentPicture);
  state.pictureLoaded = 0;
  if (textureLoader.decodable != 1) return;
  if (textureLoader.LoadPictureFrom(ListedFolder(), name, state.currentPicture) == 1) {
    state.pictureLoaded = 1;
  }
  textureLoader.panGain = kOpenedPanGain;
  textureLoader.overlayShown = 1;
}

// The page's cells: each entry's job (none where nothing is decoded) once the workers have
// looked the page's files up, and, once a worker has them, its samples.
struct PageCells {
  int first = 0;
  int last = 0;
  std::shared_ptr<CellLookup> lookup;
  std::vector<std::optional<CellJob>> jobs;  // empty until the lookup is complete
  std::vector<std::shared_ptr<const CellSamples>> samples;
  std::size_t missing = 0;  // cells not here yet; until the jobs are known, every candidate

  bool JobsKnown() const { return !jobs.empty() || missing == 0; }
  const CellJob* JobOf(int entry) const {
    if (jobs.empty()) return nullptr;
    const auto& job = jobs[static_cast<std::size_t>(entry - first)];
    return job ? &*job : nullptr;
  }
  const CellSamples* SamplesOf(int entry) const {
    return samples[static_cast<std::size_t>(entry - first)].get();
  }

  // Takes what the workers have finished; true when something new arrived.
  bool TakeReady() {
    if (jobs.empty()) {
      auto looked = PageJobsIfLookedUp(lookup);
      if (!looked) return false;
      jobs = std::move(*looked);
      missing = 0;
      for (const auto& job : jobs) missing += job ? 1 : 0;
    }
    bool arrived = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (!jobs[i] || samples[i]) continue;
      samples[i] = TakeCellIfReady(*jobs[i]);
      if (samples[i]) {
        missing -= 1;
        arrived = true;
      }
    }
    return arrived;
  }
};

PageCells BeginPage(int first, int last) {
  PageCells cells{first, last, BeginPageOfCells(first, last), {}, {}, 0};
  cells.samples.resize(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  for (const std::string& path : cells.lookup->paths) cells.missing += path.empty() ? 0 : 1;
  return cells;
}

// The shared steps for a grid cell, with the decode made by a worker: the same flags, sizes
// and count as a decode of the whole file.
void RecordCell(const char* name, const CellJob* job, const CellSamples* samples) {
  textureLoader.ClassifyPicture(name, state.currentPicture);
  state.pictureLoaded = 0;
  if (textureLoader.decodable != 1) return;
  if (job != nullptr && samples != nullptr && samples->decoded) {
    textureLoader.RecordDecode(job->key.path.c_str(), job->file, samples->width, samples->height,
                               state.currentPicture);
    state.pictureLoaded = 1;
  }
  textureLoader.panGain = kOpenedPanGain;
  textureLoader.overlayShown = 1;
}

void DrawCell(int entry, int x, int y, const CellSamples* samples) {
  const int cellWidth = state.thumbnailCellWidth;
  const int cellHeight = state.thumbnailCellHeight;
  if (samples != nullptr && samples->decoded) {
    DrawCellSamples(*samples, x, y, kThumbnailIdBase + entry);
  }
  // The frame covers the picture's first sample column and row.
  DrawRectOutline(x, y, x + cellWidth + 1, y + cellHeight + 1, 255, 255, 255);
  DrawRectOutline(x + 1, y + 1, x + cellWidth, y + cellHeight, 255, 255, 255);
  FormatTextCut(EntryName(entry), static_cast<std::size_t>(std::max(nameCutLength + 1, 0)));
  DrawText(x + 6, y + cellHeight - 4, 255, 255, 255);
}

// Calls visit(entry, x, y) for each entry of the page in page order, with the lower-left
// corner of its cell.
template <typename Visit>
void ForEachCell(const PageShape& page, const PageCells& cells, Visit visit) {
  int column = 0;
  int row = 0;
  for (int entry = cells.first; entry <= cells.last; ++entry) {
    const int x = state.thumbnailCellWidth * column + 10;
    const int y =
        screenPlanes.height - state.thumbnailCellHeight * row - state.thumbnailCellHeight - 31;
    if (column < page.columns - 1) {
      column += 1;
    } else {
      column = 0;
      if (row < page.rows - 1) row += 1;
    }
    visit(entry, x, y);
  }
}

// How far beyond its cell's rows a drawing of the cell may reach (its frame reaches 2 rows
// above, its label a few rows around the cell's top), with room to spare.
constexpr int kLabelReach = 16;

// What of the page is in the planes while it fills in: which cells' samples have been drawn.
struct DrawnPage {
  bool shown = false;       // the page's frames and labels are drawn
  std::vector<bool> cells;  // by entry - first: the cell's samples are drawn
};

// Draws the page in page order, each cell with the samples it has so far.
void DrawPage(const PageShape& page, const PageCells& cells, DrawnPage& drawn) {
  ClearScreen();
  drawn.shown = true;
  drawn.cells.assign(cells.samples.size(), false);
  ForEachCell(page, cells, [&](int entry, int x, int y) {
    drawn.cells[static_cast<std::size_t>(entry - cells.first)] = cells.SamplesOf(entry) != nullptr;
    DrawCell(entry, x, y, cells.SamplesOf(entry));
  });
}

// Limits the primitives to a rectangle for as long as it lives.
class ClipScope {
 public:
  ClipScope(int left, int bottom, int right, int top) { SetDrawClip(left, bottom, right, top); }
  ~ClipScope() { ClearDrawClip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
};

// Adds the samples that arrived since the page was last drawn, leaving the rest as drawn: the
// planes then hold what DrawPage would draw now. A cell's samples lie inside its outer frame,
// which neighbouring frames, samples and labels may overlap, so that rectangle is cleared and
// the whole page is drawn again inside it, in page order; only what touches it is drawn.
void DrawArrivedCells(const PageShape& page, const PageCells& cells, DrawnPage& drawn) {
  std::vector<int> arrived;
  for (int entry = cells.first; entry <= cells.last; ++entry) {
    const auto index = static_cast<std::size_t>(entry - cells.first);
    const CellSamples* samples = cells.SamplesOf(entry);
    if (drawn.cells[index] || samples == nullptr) continue;
    drawn.cells[index] = true;
    // A cell without a picture shows its frame and label, drawn already.
    if (samples->decoded) arrived.push_back(entry);
  }
  // The overlay and the crosshair shown over the page come off (only their rows are copied).
  RestoreScreen();
  const int cellWidth = state.thumbnailCellWidth;
  const int cellHeight = state.thumbnailCellHeight;
  for (const int target : arrived) {
    ForEachCell(page, cells, [&](int entry, int x, int y) {
      if (entry != target) return;
      const ClipScope clip(x, y, x + cellWidth + 2, y + cellHeight + 2);
      ClearInsideClip();
      ForEachCell(page, cells, [&](int other, int otherX, int otherY) {
        // A cell draws to the right of its corner only, its label a few rows around its top;
        // one that cannot reach the rectangle is left out.
        if (otherX >= x + cellWidth + 2 || otherY - kLabelReach >= y + cellHeight + 2 ||
            otherY + cellHeight + kLabelReach <= y) {
          return;
        }
        const bool withSamples = drawn.cells[static_cast<std::size_t>(other - cells.first)];
        DrawCell(other, otherX, otherY, withSamples ? cells.SamplesOf(other) : nullptr);
      });
    });
  }
}

// Records each cell of the page as its decode would, in page order.
void RecordPage(const PageShape& page, const PageCells& cells) {
  ForEachCell(page, cells, [&](int entry, int, int) {
    RecordCell(EntryName(entry), cells.JobOf(entry), cells.SamplesOf(entry));
  });
}

// Shown at most once a refresh of a 60 Hz display while a page fills in, and, where showing a
// frame is slow (a software renderer), only so often that showing takes no more than
// 1 / kShowingShare of the time: the workers decoding the page share the processor with it.
// A frame also comes as soon as a quarter of the page's pictures is there, however slow showing
// is: where it is slow, the page would otherwise be seen only once it is complete. Later
// pictures keep to the share above, so that the page's decodes keep the processor.
constexpr std::chrono::microseconds kFillInInterval{16'667};
constexpr int kShowingShare = 8;
// The frames and labels wait this long for the first pictures to be shown with them; they
// come sooner once a quarter of the page's pictures is there, unless the rest is coming so
// fast that the whole page will be there within this time (cells read from the disk cache):
// then the page is shown once, complete. Where pictures do not come (a slow disk), the
// frames are there in less time than a person notices.
constexpr std::chrono::milliseconds kFirstShowGrace{100};
// Files still being looked up after this long are on slow storage (a network share): no
// picture comes within the grace above, and the frames and labels are shown at once.
constexpr std::chrono::milliseconds kSlowLookup{16};

// Waits for the page's cells while the window stays answered: the page's frames and labels are
// shown at once (with a quarter of its pictures if they come within kFirstShowGrace, unless
// its files are slow to look up; the page complete if it comes within that), its first
// picture as soon as it arrives, and the rest as they arrive, as often as the limits above
// allow. False when the program was asked to end meanwhile.
bool WaitForPage(const PageShape& page, PageCells& cells, DrawnPage& drawn) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t seen = CellProgress();
  cells.TakeReady();
  if (cells.missing == 0) return true;
  // Counted from when the workers were asked for the page, which may have been before the
  // pause that came before its drawing: its pictures have been coming since.
  const Clock::time_point begun = cells.lookup->asked;
  const Clock::time_point firstShowDue = begun + kFirstShowGrace;
  // Counted before the files are looked up: the candidates, about as many as its pictures.
  const std::size_t total = cells.missing;
  const std::size_t quarter = (total + 3) / 4;
  bool shownOnce = false;
  bool pictureShown = false;
  bool unshown = false;
  std::size_t arrivedWhenShown = 0;
  Clock::time_point nextShow{};
  // When the last step drew a frame: the next step begins once it has been shown.
  std::optional<Clock::time_point> drawnAt;
  return WaitAnswered([&] {
    if (drawnAt) {
      const Clock::time_point shown = Clock::now();
      nextShow =
          shown + std::max<Clock::duration>(kFillInInterval, (shown - *drawnAt) * kShowingShare);
      drawnAt.reset();
    }
    WaitForCellProgress(seen, kAnswerInterval);
    seen = CellProgress();
    if (cells.TakeReady()) unshown = true;
    if (cells.missing == 0) return WaitStep::ended;
    const Clock::time_point now = Clock::now();
    const std::size_t arrived = total - std::min(total, cells.missing);
    bool show = false;
    if (shownOnce) {
      show = unshown && (!pictureShown || now >= nextShow ||
                         (arrivedWhenShown < quarter && arrived >= quarter));
    } else if (now >= firstShowDue || (!cells.JobsKnown() && now >= begun + kSlowLookup)) {
      show = true;
    } else if (arrived >= quarter) {
      // At the pace so far, would the whole page come after the grace?
      show = (now - begun) * static_cast<std::int64_t>(total) >
             kFirstShowGrace * static_cast<std::int64_t>(arrived);
    }
    if (!show) return WaitStep::waiting;
    if (drawn.shown) {
      DrawArrivedCells(page, cells, drawn);
    } else {
      DrawPage(page, cells, drawn);
    }
    pictureShown = pictureShown || unshown;
    shownOnce = true;
    unshown = false;
    arrivedWhenShown = arrived;
    drawnAt = now;
    return WaitStep::drawn;
  });
}

// The page on screen, once drawn in full: what its cells are and hold, for the decode ahead
// and the click. Main thread only.
std::optional<PageCells> shownPage;
int shownPageSize = 0;
// Whether the prefetch was dropped for a decode ahead, to be asked for again after it.
bool prefetchHeld = false;

// The shown page's job for entry, while the listing still names its file there.
const CellJob* ShownJobOf(int entry) {
  if (!shownPage || entry < shownPage->first || entry > shownPage->last) return nullptr;
  const CellJob* job = shownPage->JobOf(entry);
  if (job == nullptr) return nullptr;
  return job->key.path == CellPathOf(entry) ? job : nullptr;
}

// While the click's decode is awaited, the clicked cell's samples enlarged to where the
// picture will stand; the grid's image is put back if the decode fails.
class ProvisionalFrame {
 public:
  explicit ProvisionalFrame(int entry) {
    const CellJob* job = ShownJobOf(entry);
    const CellSamples* samples = job != nullptr ? shownPage->SamplesOf(entry) : nullptr;
    if (samples == nullptr || !samples->decoded) return;
    ShowWhileNextDecodeRuns([this, samples = *samples, cellWidth = job->key.cellWidth] {
      grid_ = CopySavedImage();
      DrawProvisionalPicture(samples, cellWidth, kOpenedPanGain);
      shown_ = true;
    });
  }
  ~ProvisionalFrame() { ShowWhileNextDecodeRuns(nullptr); }
  ProvisionalFrame(const ProvisionalFrame&) = delete;
  ProvisionalFrame& operator=(const ProvisionalFrame&) = delete;

  // The decode failed: the grid stays on screen, as without the stand-in.
  void GiveUp() {
    if (shown_) PutBackSavedImage(grid_);
  }

 private:
  std::vector<std::uint8_t> grid_;
  bool shown_ = false;
};

}  // namespace

void DrawThumbnailGrid() {
  if (state.thumbnailsPending != 1) return;
  for (const LabelCut& cut : kLabelCuts) {
    if (screenPlanes.width == cut.screenWidth) nameCutLength = cut.cutLength;
  }
  state.thumbnailsPending = 0;
  ClearScreen();
  const PageShape page = CurrentPageShape();
  {
    // Nothing is shown before this listing (begun before the pause, where one came first):
    // the page's lookups wait for it rather than stand in front of its calls on a slow share.
    const LookupsHeldBack heldBack;
    RelistFolder();
  }
  // Asked to end while the folder was read: the program ends after this pass.
  if (state.quitRequested == 1) return;
  if (state.firstThumbnail < 1) state.firstThumbnail = 1;
  const int last = std::min(state.firstThumbnail + page.Size() - 1, entryTable.count);
  ForgetShownPage();
  // Every cell's job is handed out first, so that the workers decode while the page waits.
  PageCells cells = BeginPage(state.firstThumbnail, last);
  // Asked to end: the page is left unfinished, the program ends after this pass.
  DrawnPage drawn;
  if (!WaitForPage(page, cells, drawn)) {
    DropUnwrittenCells();
    return;
  }
  // Shown while it filled in: only the last pictures are added.
  if (drawn.shown) {
    DrawArrivedCells(page, cells, drawn);
  } else {
    DrawPage(page, cells, drawn);
  }
  RecordPage(page, cells);
  SaveScreen();
  state.selectedEntry = state.firstThumbnail;
  PrefetchAroundPage(page.Size());
  shownPage = std::move(cells);
  shownPageSize = page.Size();
}

void AskForThumbnailPageEarly(int first) {
  // Nothing is begun once the program is ending.
  if (state.quitRequested != 0) return;
  const int size = CurrentPageShape().Size();
  first = std::max(first, 1);
  const int last = std::min(first + size - 1, entryTable.count);
  // The listing the drawing makes first goes before the page's lookups on the share.
  ListFolderAhead();
  if (size > 0 && first <= last) AskForPageOfCellsEarly(first, last);
}

void ForgetShownPage() {
  shownPage.reset();
  prefetchHeld = false;
  DropDecodeAhead();
}

void DecodeAheadUnderPointer() {
  const bool gridOnScreen = GridShown() && state.thumbnailsPending == 0;
  // Away from the grid nothing is decoded ahead, nor held: the list and the viewer keep to
  // their own memory.
  if (!gridOnScreen) DropDecodeAhead();
  const CellJob* job = nullptr;
  if (gridOnScreen) {
    const ElementId id = PickIdUnderCursor();
    if (id >= kThumbnailIdBase && id < kThumbnailIdEnd) job = ShownJobOf(id - kThumbnailIdBase);
  }
  const char* path = job != nullptr ? job->key.path.c_str() : nullptr;
  const platform::FileIdentity file = job != nullptr ? job->file : platform::FileIdentity{};
  const bool held = path != nullptr && textureLoader.BufferHolds(path, file);
  const bool running = PointerRestsOn(path, file, held, textureLoader.PictureBuffer());
  // The decode ahead goes before the prefetch: the click it serves is nearer.
  if (running && !prefetchHeld) {
    DropPrefetch();
    prefetchHeld = true;
  } else if (!running && prefetchHeld) {
    prefetchHeld = false;
    if (gridOnScreen) PrefetchAroundPage(shownPageSize);
  }
}

void NextThumbnailPage() {
  ShowThumbnailGrid();
  state.firstThumbnail += CurrentPageShape().Size();
  if (state.firstThumbnail > entryTable.count) state.firstThumbnail = entryTable.count;
  AskForThumbnailPageEarly(state.firstThumbnail);
  platform::Pause(pause_ms::kPageTurn);
}

void PreviousThumbnailPage() {
  ShowThumbnailGrid();
  state.firstThumbnail -= CurrentPageShape().Size();
  if (state.firstThumbnail < 1) state.firstThumbnail = 1;
  AskForThumbnailPageEarly(state.firstThumbnail);
  platform::Pause(pause_ms::kPageTurn);
}

void OpenPicture(int k) {
  state.listShown = 0;
  // The click's decode does not wait behind the prefetch's for the decode budget.
  DropPrefetch();
  ProvisionalFrame provisional(k);
  ClassifyAndDecode(EntryName(k));
  // Asked to end while the picture was read: nothing is left to hold back.
  if (state.quitRequested == 1) return;
  if (state.pictureLoaded != 1) provisional.GiveUp();
  platform::Pause(pause_ms::kPictureOpen);
  if (state.pictureLoaded == 1) {
    state.pictureShown = 1;
    state.shownEntry = k;
    state.panX = 0;
    state.panY = 0;
  }
}
