// The program on slow storage (a folder mirrored through FUSE with every read delayed): a page
// is shown with its frames while its pictures are still read, the window repaints when exposed
// and Escape ends the program whatever is being read, for the grid and for the viewer. Skipped
// where FUSE mounts cannot be made.
// Before Xlib, whose None macro would clash with gtest's own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "expected_frames.h"
#include "launcher_window.h"
#include "slow_mirror.h"
#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A 24-bit BMP of width × height in one colour (blue, green, red in the file).
void WriteBmp(const std::filesystem::path& path, int width, int height, std::uint32_t rgb) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(rowBytes) * height;
  std::vector<std::uint8_t> header(54, 0);
  const auto put = [&header](int at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, size);
  put(10, 54);
  put(14, 40);
  put(18, static_cast<std::uint32_t>(width));
  put(22, static_cast<std::uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
  for (int x = 0; x < width; ++x) {
    row[x * 3] = static_cast<std::uint8_t>(rgb);
    row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
    row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), 54);
  for (int y = 0; y < height; ++y) out.write(reinterpret_cast<const char*>(row.data()), rowBytes);
}

// The white double frame of the page's first cell (140 pixels, half the desktop).
std::vector<MarkPixel> FirstCellFrame() {
  const int x = 10;
  const int y = kHalfDesktop.height - 140 - 31;
  std::vector<MarkPixel> marks;
  for (int k = 0; k <= 141; k += 20) {
    marks.push_back({x + k, y, 0xFFFFFF});
    marks.push_back({x, y + k, 0xFFFFFF});
    marks.push_back({x + k, y + 141, 0xFFFFFF});
  }
  return marks;
}

class SlowStorageTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    if (const std::string why = SlowMirror::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    LauncherWindowTest::SetUp();
    source_ = MakeTemporaryFolder("tundralux-slow-source");
    ASSERT_FALSE(source_.empty());
  }

  void TearDown() override {
    // The program first: a read it left behind ends with it.
    LauncherWindowTest::TearDown();
    mirror_.reset();
    std::error_code ignored;
    if (!source_.empty()) std::filesystem::remove_all(source_, ignored);
  }

  // Starts the program in the mirrored source folder and shows its grid; the page is waiting
  // for its pictures once its first cell's frame is on screen.
  void ShowGridThroughMirror(SlowMirrorOptions options) {
    mirror_ = std::make_unique<SlowMirror>(TUNDRALUX_SLOW_MIRROR, source_, options);
    if (!mirror_->Mounted() && mirror_->Refused()) GTEST_SKIP() << mirror_->Problem();
    ASSERT_TRUE(mirror_->Mounted()) << mirror_->Problem();
    launchFolder_ = mirror_->MountPoint();
    PointAt(1801, 1001);
    Launch();
    WaitForFirstFrame();
    TapKey(XK_t);
    ASSERT_TRUE(WaitToShow(kHalfDesktop, FirstCellFrame()));
  }

  // Another window over the program's top-left width × height pixels for a moment, then gone:
  // what it covered must be shown again.
  void CoverAndUncover(int width, int height) {
    Display* display = driver_->display();
    const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width,
                                             height, 0, 0, 0xFF0000);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, cover, CWOverrideRedirect, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(300ms);
    XUnmapWindow(display, cover);
    XDestroyWindow(display, cover);
    XSync(display, False);
  }

  // Ends the program with Escape: status 0, within the usual limit.
  void EndWithEscape() {
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }

  std::filesystem::path source_;
  std::unique_ptr<SlowMirror> mirror_;
};

// Every read of the page's files takes 30 s: a program that waited for them unanswered could
// not end within the limit.
constexpr SlowMirrorOptions kHungShare{30'000, 0};

TEST_F(SlowStorageTest, EscapeEndsAPageWhoseFilesAreStillBeingRead) {
  WriteBmp(source_ / "a.bmp", 300, 200, 0x3366CC);
  WriteBmp(source_ / "b.bmp", 200, 300, 0xCC6633);
  ShowGridThroughMirror(kHungShare);
  EndWithEscape();
}

TEST_F(SlowStorageTest, AnExposedWindowRepaintsWhileAPageWaits) {
  WriteBmp(source_ / "a.bmp", 300, 200, 0x3366CC);
  ShowGridThroughMirror(kHungShare);
  // Another window over the first cell, then gone: the cell's frame must come back.
  CoverAndUncover(600, 1000);
  EXPECT_TRUE(WaitToShow(kHalfDesktop, FirstCellFrame(), 10s));
  EndWithEscape();
}

TEST_F(SlowStorageTest, EscapeEndsTheViewerWhileItsPictureIsRead) {
  // Its cell reads a few dozen rows; the viewer reads all 50 MB, which at 100 ms for every
  // 64 KiB takes longer than the limit.
  WriteBmp(source_ / "big.bmp", 5000, 3400, 0x33AA55);
  ShowGridThroughMirror({100, 0});
  // The picture's cell turns green (it follows "." and ".." where the listing has them); a
  // click on it opens the viewer, which starts reading.
  const int y = kHalfDesktop.height - 140 - 31 + 20;
  int x = -1;
  const auto greenCell = [&](const Image& shot) -> std::vector<MarkPixel> {
    for (int cell = 0; cell < 3; ++cell) {
      const int cellX = 10 + 140 * cell + 20;
      if (shot.At(cellX * 2, (kHalfDesktop.height - 1 - y) * 2) == 0x33AA55) {
        x = cellX;
        return {};
      }
    }
    return {{10 + 20, y, 0x33AA55}};
  };
  ASSERT_TRUE(WaitForShot(kHalfDesktop, greenCell, 60s));
  PointAtLogical(kHalfDesktop, x, y);
  RightClick();
  std::this_thread::sleep_for(500ms);
  EndWithEscape();
}

// The regular files under folder, at any depth.
int FilesUnder(const std::filesystem::path& folder) {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    count += it->is_regular_file(error) ? 1 : 0;
  }
  return count;
}

// A share slow in every call (50 ms a metadata call, 20 ms a read of at most 64 KiB): Escape
// while the page loads ends the program, and nothing of the page cut short is written to the
// thumbnail cache, neither the pictures read in part nor those read whole.
TEST_F(SlowStorageTest, EscapeWhileAPageLoadsFromASlowShareWritesNothingToTheCache) {
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < 16; ++i) {
    colours.push_back(0x203040u * static_cast<std::uint32_t>(i + 1) & 0xFFFFFFu);
    WriteBmp(source_ / ("p" + std::to_string(i) + ".bmp"), 400, 400, colours.back());
  }
  ShowGridThroughMirror({20, 50});
  // Escape once the first picture is on screen: it was read whole, most are still being read.
  const auto aPictureShown = [&](const Image& shot) -> std::vector<MarkPixel> {
    for (int cell = 0; cell < 18; ++cell) {
      const int x = 10 + 140 * (cell % 6) + 70;
      const int y = kHalfDesktop.height - 140 * (cell / 6) - 140 - 31 + 70;
      const std::uint32_t shown = shot.At(x * 2, (kHalfDesktop.height - 1 - y) * 2);
      if (std::find(colours.begin(), colours.end(), shown) != colours.end()) return {};
    }
    return {{10 + 70, kHalfDesktop.height - 140 - 31 + 70, colours.front()}};
  };
  ASSERT_TRUE(WaitForShot(kHalfDesktop, aPictureShown, 60s));
  EndWithEscape();
  EXPECT_EQ(FilesUnder(cacheHome_), 0);
}

// A share that stops answering a listing (R pressed while every readdir is held): the window
// repaints its last frame when exposed, Escape ends the program, and once the share answers
// again the whole new listing is shown.
TEST_F(SlowStorageTest, AHeldListingAnswersTheWindowAndEndsOnEscapeOrShowsWhole) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape while held" : "let go");
    const std::filesystem::path holdFile =
        source_.parent_path() / (source_.filename().string() + ".hold");
    std::filesystem::remove(source_ / "new.txt");
    for (const char* name : {"a.txt", "b.txt"}) std::ofstream(source_ / name) << name;
    mirror_ = std::make_unique<SlowMirror>(TUNDRALUX_SLOW_MIRROR, source_, SlowMirrorOptions{0, 0},
                                           holdFile);
    if (!mirror_->Mounted() && mirror_->Refused()) GTEST_SKIP() << mirror_->Problem();
    ASSERT_TRUE(mirror_->Mounted()) << mirror_->Problem();
    launchFolder_ = mirror_->MountPoint();
    const Image before = ExpectedFrame(launchFolder_, pointerX_, pointerY_);
    std::ofstream(source_ / "new.txt") << "new";
    const Image after = ExpectedFrame(launchFolder_, pointerX_, pointerY_);
    std::filesystem::remove(source_ / "new.txt");
    PointAt(pointerX_, pointerY_);
    Launch();
    ASSERT_TRUE(WaitForFrame(kHalfDesktop, before));

    std::ofstream(holdFile).close();
    std::ofstream(source_ / "new.txt") << "new";
    TapKey(XK_r);
    // The listing is held: the window is covered and uncovered, and shows its frame again.
    CoverAndUncover(1920, 1080);
    EXPECT_TRUE(WaitForFrame(kHalfDesktop, before));
    if (escape) {
      EndWithEscape();
    } else {
      std::filesystem::remove(holdFile);
      EXPECT_TRUE(WaitForFrame(kHalfDesktop, after));
      EndWithEscape();
    }
    std::filesystem::remove(holdFile);
    program_.reset();
    mirror_.reset();
  }
}

}  // namespace
}  // namespace e2e
