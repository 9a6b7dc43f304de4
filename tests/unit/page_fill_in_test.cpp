// A page filling in draws only what changed: each frame shown while it waits adds the cells whose
// pictures arrived since the frame before and hands over only their rows; cells, frames and
// labels already shown stay; and the page ends on the planes, ids and records of a page drawn
// at once. A table of the ways pictures arrive: one by one, in a burst, from the cache, with
// failures among them.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "grid_window_fixture.h"
#include "picture_files.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCell = 140;  // the fixture's cells, 6 × 3 on its 960 × 540 window
constexpr int kColumns = 6;

// The planes and records a page leaves.
struct PageEnd {
  std::vector<std::uint8_t> drawPlane;
  std::vector<std::uint8_t> savedPlane;
  std::vector<ElementId> pickPlane;
  PictureInfo picture;
  int decodeCount, pictureLoaded, panGain, overlayShown, selectedEntry;

  static PageEnd Now() {
    const std::size_t pixels = std::size_t(screenPlanes.width) * screenPlanes.height;
    return {{screenPlanes.drawPlane.get(), screenPlanes.drawPlane.get() + pixels * 4},
            {screenPlanes.savedPlane.get(), screenPlanes.savedPlane.get() + pixels * 4},
            {screenPlanes.pickPlane.get(), screenPlanes.pickPlane.get() + pixels},
            launcherState.currentPicture,
            textureLoader.decodeCount,
            launcherState.pictureLoaded,
            textureLoader.panGain,
            textureLoader.overlayShown,
            launcherState.selectedEntry};
  }
  bool operator==(const PageEnd& other) const {
    return drawPlane == other.drawPlane && savedPlane == other.savedPlane &&
           pickPlane == other.pickPlane && picture.kind == other.picture.kind &&
           picture.width == other.picture.width && picture.height == other.picture.height &&
           picture.format == other.picture.format && decodeCount == other.decodeCount &&
           pictureLoaded == other.pictureLoaded && panGain == other.panGain &&
           overlayShown == other.overlayShown && selectedEntry == other.selectedEntry;
  }
};

// The rows (from, to: half-open) and columns of entry k's cell on the first page, its outer
// frame included.
struct CellBox {
  int left, bottom, right, top;
};
CellBox BoxOf(int k) {
  const int index = k - 1;
  const int x = kCell * (index % kColumns) + 10;
  const int y = screenPlanes.height - kCell * (index / kColumns) - kCell - 31;
  return {x, y, x + kCell + 2, y + kCell + 2};
}

bool BoxDiffers(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                const CellBox& box) {
  for (int y = box.bottom; y < box.top; ++y) {
    const std::size_t from = (std::size_t(y) * screenPlanes.width + box.left) * 4;
    const std::size_t to = (std::size_t(y) * screenPlanes.width + box.right) * 4;
    if (!std::equal(a.begin() + from, a.begin() + to, b.begin() + from)) return true;
  }
  return false;
}

enum class Arrival { oneByOne, burst, fromCache };

class PageFillInTest : public GridWindowTest {
 protected:
  // A page of pictures of many sizes (some whose walk takes one sample more than the cell's
  // half, so that they reach into the neighbouring frame) and, with failures, a file refused
  // for its content and one whose reads fail.
  void MakePage(bool failures) {
    fs::create_directory(folder_ / "page");
    const int sizes[][2] = {{1000, 500}, {100, 100}, {30, 300}, {640, 480},  {1000, 500},
                            {50, 20},    {333, 999}, {70, 71},  {1920, 1080}};
    for (int i = 0; i < static_cast<int>(std::size(sizes)); ++i) {
      // Built in steps: GCC 12 at -O3 warns falsely on a chain of concatenations.
      std::string name = "p";
      name += std::to_string(i);
      name += ".bmp";
      WriteBmp(folder_ / "page" / name,
               MakePicture(sizes[i][0], sizes[i][1],
                           [i](int x, int y) {
                             return Rgb{static_cast<std::uint8_t>(40 + 20 * i),
                                        static_cast<std::uint8_t>(x * 7),
                                        static_cast<std::uint8_t>(y * 3)};
                           }),
               24, false);
      pictures_.push_back(name);
    }
    if (failures) {
      WriteBytes(folder_ / "page" / "refused.bmp", {'B', 'M', 1, 2, 3});
      WriteBmp(folder_ / "page" / "unread.bmp",
               MakePicture(60, 60,
                           [](int, int) {
                             return Rgb{9, 9, 9};
                           }),
               24, false);
      pictures_.push_back("refused.bmp");
      pictures_.push_back("unread.bmp");
      scripted::FailFileReads("unread.bmp", platform::ReadFault::ioError);
    }
    BrowseFolder(folder_ / "page");
    ListLikeTheLauncher();
  }

  // Back to before the page was drawn: the loader's records as they were, and (unless the
  // cells are to come from the cache) no cell kept.
  static void Forget(bool keepCells) {
    ThumbnailWorkers().WaitUntilIdle();
    if (!keepCells) ThumbnailWorkers().ClearCache();
    textureLoader.decodeCount = 0;
    textureLoader.panGain = textureLoader.overlayShown = 0;
    launcherState.currentPicture = {};
    launcherState.pictureLoaded = 0;
  }

  std::vector<std::string> pictures_;
};

TEST_F(PageFillInTest, EachFrameAddsOnlyTheArrivedCellsAndThePageEndsAsDrawnAtOnce) {
  struct Case {
    const char* what;
    Arrival arrival;
    bool failures;
  } cases[] = {{"one by one", Arrival::oneByOne, false},
               {"in a burst", Arrival::burst, false},
               {"from the cache", Arrival::fromCache, false},
               {"one by one, with failures", Arrival::oneByOne, true},
               {"in a burst, with failures", Arrival::burst, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget(false);
    pictures_.clear();
    fs::remove_all(folder_ / "page");
    MakePage(c.failures);

    DrawFirstPage();
    // The page drawn once, complete, from the cells kept: what drawing it costs.
    Forget(true);
    const std::uint64_t plottedBefore = PixelsPlotted();
    DrawFirstPage();
    const std::uint64_t pagePixels = PixelsPlotted() - plottedBefore;
    const PageEnd atOnce = PageEnd::Now();
    ASSERT_EQ(atOnce.drawPlane, atOnce.savedPlane);

    Forget(c.arrival == Arrival::fromCache);
    if (c.arrival != Arrival::fromCache) scripted::HoldFileReadsOf(pictures_);
    const int framesBefore = scripted::FrameCount();
    const std::uint64_t plottedAtStart = PixelsPlotted();
    std::vector<scripted::Frame> frames;
    std::string released;  // one by one: the file let go last
    Clock::time_point releasedAt{};
    scripted::OnMessagePoll([&] {
      if (scripted::FrameCount() > framesBefore + static_cast<int>(frames.size())) {
        frames.push_back(scripted::LastFrame());
        released.clear();
      }
      if (frames.empty()) return;  // the frames and labels come first
      const std::vector<std::string> waiting = scripted::HeldReadPaths();
      if (c.arrival == Arrival::burst) {
        if (waiting.size() >= 2) scripted::ReleaseFileReads();
        return;
      }
      // The next file once the last one is shown (or, where it shows nothing, after a while).
      if (!released.empty() && Clock::now() - releasedAt < std::chrono::milliseconds(150)) return;
      if (waiting.empty()) return;
      released = fs::path(waiting.front()).filename().string();
      releasedAt = Clock::now();
      scripted::LetFileReadsGo(released);
    });
    DrawFirstPage();
    scripted::OnMessagePoll(nullptr);
    scripted::ReleaseFileReads();

    EXPECT_TRUE(PageEnd::Now() == atOnce);
    // Each cell is drawn once: the frames and labels, and each picture as it arrives (with the
    // few neighbouring pixels around it), cost about one page, however many frames show it.
    EXPECT_LT(PixelsPlotted() - plottedAtStart, pagePixels * 3 / 2);
    if (c.arrival == Arrival::fromCache) {
      EXPECT_TRUE(frames.empty()) << "the page from the cache is shown once, complete";
      continue;
    }
    // The page's final frame, as the pass after the drawing shows it.
    if (PresentScreen()) frames.push_back(scripted::LastFrame());
    ASSERT_GE(frames.size(), c.arrival == Arrival::oneByOne ? 3u : 2u)
        << "the frames and labels, then pictures as they arrive";
    // After the first frame, a cell changes in one frame at most, and a frame hands over no
    // row outside the cells it changed.
    std::vector<int> changes(static_cast<std::size_t>(entryTable.count) + 1, 0);
    for (std::size_t f = 1; f < frames.size(); ++f) {
      int lowest = screenPlanes.height, highest = 0;
      for (int k = 1; k <= entryTable.count; ++k) {
        const CellBox box = BoxOf(k);
        if (!BoxDiffers(frames[f - 1].rgba, frames[f].rgba, box)) continue;
        changes[static_cast<std::size_t>(k)] += 1;
        lowest = std::min(lowest, box.bottom);
        highest = std::max(highest, box.top);
      }
      const platform::FrameRows rows = frames[f].changed;
      EXPECT_LT(rows.first, rows.end) << "frame " << f;
      EXPECT_GE(rows.first, lowest) << "frame " << f;
      EXPECT_LE(rows.end, highest) << "frame " << f;
    }
    for (int k = 1; k <= entryTable.count; ++k) {
      EXPECT_LE(changes[static_cast<std::size_t>(k)], 1) << entryTable.names[k];
    }
    if (c.failures) {
      EXPECT_EQ(changes[static_cast<std::size_t>(EntryNumber("refused.bmp"))], 0);
      EXPECT_EQ(changes[static_cast<std::size_t>(EntryNumber("unread.bmp"))], 0);
    }
    scripted::FailFileReads("", platform::ReadFault::none);
  }
}

}  // namespace
