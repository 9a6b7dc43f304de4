// The picture viewer: origin by pan gain, the float sample walk, and the way back.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/cell_samples.h"
#include "pictures/picture_sampling.h"
#include "pictures/picture_view.h"
#include "pictures/provisional_picture.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

class PictureViewTest : public LauncherTest {
 protected:
  // A width × height picture in the buffer, colour coded by position: red = x mod 256,
  // green = y mod 256 (y from the bottom), blue never 0 so no sample is black.
  void ShowPicture(std::uint32_t width, std::uint32_t height) {
    buffer_.assign(std::size_t{width} * height * 4, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = buffer_.data() + (std::size_t{y} * width + x) * 4;
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = 200;
        p[3] = 255;
      }
    }
    textureLoader.pixels = buffer_.data();
    launcherState.currentPicture = PictureInfo{1, width, height, 6408, 32};
  }

  void UseScreen(int width, int height) {
    ResizeScreenPlanes(width, height);
    screenPlanes.zoom = 1;
    platform::OpenDisplayWindow("GAME", width, height, 16, false);
  }

  static unsigned Coded(int x, int y) {
    return (unsigned(x & 0xFF) << 16) | (unsigned(y & 0xFF) << 8) | 200;
  }

  // Bounding box of the drawn (non-black) pixels: x0, y0, x1, y1; all -1 when none.
  static std::array<int, 4> DrawnBox() {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < screenPlanes.height; ++y) {
      for (int x = 0; x < screenPlanes.width; ++x) {
        if (PixelAt(x, y) == 0) continue;
        if (box[0] < 0) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }

  std::vector<std::uint8_t> buffer_;
};

TEST_F(PictureViewTest, OriginFollowsTheCursorWithTheGain) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    std::uint32_t width, height;
    float step;
    int gain, cursorX, cursorY;
    std::array<int, 4> box;
  } cases[] = {
      {"gain 0 centres on the cursor", 320, 240, 100, 50, 1.0f, 0, 160, 120, {60, 70, 259, 169}},
      {"gain 3 fills 320 x 240", 320, 240, 320, 240, 2.0f, 3, 160, 120, {0, 0, 319, 239}},
      {"start-up step fills 960 x 540", 960, 540, 1920, 1080, 4.0f, 3, 480, 270, {0, 0, 959, 539}},
      {"gain 9 centres at a sixth", 960, 540, 1920, 1080, 4.0f, 9, 160, 90, {0, 0, 959, 539}},
      {"step 3 takes 34 columns", 320, 240, 100, 30, 3.0f, 0, 100, 120, {66, 110, 133, 129}},
      {"-33.3 truncates to -33", 320, 240, 100, 30, 3.0f, 0, 0, 120, {0, 110, 34, 129}},
  };
  for (const Case& c : cases) {
    UseScreen(c.screenWidth, c.screenHeight);
    ShowPicture(c.width, c.height);
    textureLoader.zoomStep = c.step;
    textureLoader.panGain = c.gain;
    PointAt(c.cursorX, c.cursorY);
    DrawPictureView();
    EXPECT_EQ(DrawnBox(), c.box) << c.what;
    // The picture's bottom-left sample lands on its lowest, leftmost block when visible.
    if (c.box[0] > 0 && c.box[1] > 0) {
      EXPECT_EQ(PixelAt(c.box[0], c.box[1]), Coded(0, 0)) << c.what;
    }
    // No ids: a click on the viewer finds none.
    EXPECT_EQ(PickAt(c.box[0], c.box[1]), 0) << c.what;
  }
}

TEST_F(PictureViewTest, StepsBelowOneRepeatSourcePixels) {
  UseScreen(320, 240);
  ShowPicture(100, 50);
  textureLoader.zoomStep = 0.25f;
  textureLoader.panGain = 0;
  PointAt(160, 120);  // origin (160 − 400, 120 − 200) = (−240, −80)
  DrawPictureView();
  // Each source pixel is an 8 × 8 block; blocks off the screen are skipped, not shifted.
  EXPECT_EQ(PixelAt(0, 0), Coded(30, 10));
  EXPECT_EQ(PixelAt(7, 7), Coded(30, 10));
  EXPECT_EQ(PixelAt(8, 8), Coded(31, 11));
  EXPECT_EQ(PixelAt(319, 239), Coded((240 + 319) / 8, (80 + 239) / 8));
  // The saved plane holds the view for the restore under the overlay.
  ClearScreen();
  RestoreScreen();
  EXPECT_EQ(PixelAt(8, 8), Coded(31, 11));
}

TEST_F(PictureViewTest, WalksThatCannotAdvanceEndWithAnEmptyOrPartialView) {
  UseScreen(320, 240);
  // No picture yet, and a step of 0 (never set): an empty screen, no endless walk.
  launcherState.currentPicture = PictureInfo{};
  textureLoader.zoomStep = 4.0f;
  DrawPictureView();
  EXPECT_EQ(DrawnBox()[0], -1);
  ShowPicture(4, 4);
  textureLoader.zoomStep = 0.0f;
  DrawPictureView();
  EXPECT_EQ(DrawnBox()[0], -1);
  // Wider than single precision can step through at 0.25: the walk stops where its sum stalls.
  ShowPicture((1u << 23) + 16, 1);
  textureLoader.zoomStep = 0.25f;
  textureLoader.panGain = 0;
  PointAt(0, 0);
  DrawPictureView();
  EXPECT_EQ(DrawnBox()[0], -1);  // its visible part lies far to the left of the screen
}

// The stand-in of a picture whose header claims 100,000,000 × 1 pixels: each shown position
// takes the last sample the cell took at or before it, looked up for what reaches the screen
// alone (no table as long as the claimed width).
TEST_F(PictureViewTest, TheStandInOfAHugeClaimShowsTheSampleTakenAtOrBeforeEachPosition) {
  UseScreen(320, 240);
  constexpr std::uint32_t kWide = 100'000'000;
  constexpr int kCell = 140;
  CellSamples samples;
  samples.decoded = true;
  samples.width = kWide;
  samples.height = 1;
  const CellSampleCounts counts = CountCellSamples(kWide, 1, kCell);
  samples.columns = counts.columns;
  samples.rows = counts.rows;
  for (std::uint32_t i = 0; i < samples.columns; ++i) {
    samples.rgb.insert(samples.rgb.end(), {static_cast<std::uint8_t>(i), 0, 200});
  }
  std::vector<std::uint32_t> taken;
  WalkSamplePositions(kWide, ReducedPictureStep(kWide, 1, kCell),
                      [&](std::int64_t, std::uint32_t p) {
                        taken.push_back(p);
                        return true;
                      });
  ASSERT_EQ(taken.size(), samples.columns);

  constexpr float kStep = 400000.0f;  // 250 source columns reach 320 pixels from x = 50
  textureLoader.zoomStep = kStep;
  PointAt(300, 120);
  const PictureOrigin origin = PictureOriginAtCursor(kWide, 1, kStep, 0);
  ASSERT_EQ(origin.x, 50);
  DrawProvisionalPicture(samples, kCell, 0);
  int checked = 0;
  WalkSamplePositions(kWide, kStep, [&](std::int64_t tx, std::uint32_t position) {
    const int x = origin.x + 2 * static_cast<int>(tx);
    if (x >= screenPlanes.width) return false;
    const auto atOrBefore =
        std::count_if(taken.begin(), taken.end(), [&](std::uint32_t t) { return t <= position; });
    EXPECT_EQ(PixelAt(x, origin.y), (unsigned(atOrBefore - 1) << 16) | 200) << "x " << x;
    ++checked;
    return true;
  });
  EXPECT_EQ(checked, (screenPlanes.width - origin.x) / 2);
}

// The whole path through the main loop: T shows the grid, a right click on a BMP thumbnail
// opens it at the cursor, another right click goes back to the grid.
TEST_F(PictureViewTest, ThumbnailClickOpensTheViewerAndAClickReturns) {
  WriteBmp(folder_ / "red.bmp",
           MakePicture(40, 40,
                       [](int, int) {
                         return Rgb{220, 10, 10};
                       }),
           24, false);
  scripted::SetDesktopSize(1920, 1080);
  ASSERT_TRUE(StartUp());
  ListLikeTheLauncher();
  const int k = EntryNumber("red.bmp");
  ASSERT_GT(k, 0);

  PassHolding({platform::kKeyT});  // list → grid, drawn on the next pass
  PassHolding({});
  ASSERT_EQ(launcherState.listShown, 0);
  int thumbX = -1, thumbY = -1;
  for (int y = 0; y < screenPlanes.height && thumbX < 0; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      if (PickAt(x, y) == kThumbnailIdBase + k) {
        thumbX = x + 10;
        thumbY = y + 10;
        break;
      }
    }
  }
  ASSERT_GE(thumbX, 0) << "no thumbnail for red.bmp";
  PointAt(thumbX, thumbY);
  PassHolding({platform::kKeyRightButton});
  EXPECT_EQ(launcherState.pictureShown, 1);
  EXPECT_EQ(launcherState.shownEntry, k);

  PointAt(480, 270);  // gain 3 puts the picture's centre on the middle of the screen
  PassHolding({});
  // 40 × 40 at step 4: 20 × 20 logical pixels around the cursor (off the crosshair's lines).
  EXPECT_EQ(PixelAt(485, 275), 0xDC0A0Au);
  EXPECT_EQ(PixelAt(472, 262), 0xDC0A0Au);
  EXPECT_EQ(PixelAt(495, 285), 0u);
  EXPECT_EQ(PickAt(485, 275), 0);

  PassHolding({platform::kKeyRightButton});
  EXPECT_EQ(launcherState.pictureShown, 0);
  PassHolding({});
  EXPECT_EQ(PickAt(thumbX, thumbY), kThumbnailIdBase + k);
  RunExitSteps();
}

}  // namespace
