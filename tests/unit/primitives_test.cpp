#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "display/screen_planes.h"
#include "launcher_fixture.h"

namespace {

using Pixel = std::pair<int, int>;

class PrimitivesTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    ResizeScreenPlanes(16, 12);
    screenPlanes.zoom = 2;
    ClearScreen();
  }

  std::set<Pixel> LitPixels() const {
    std::set<Pixel> lit;
    for (int y = 0; y < screenPlanes.height; ++y) {
      for (int x = 0; x < screenPlanes.width; ++x) {
        if (screenPlanes.drawPlane[(y * screenPlanes.width + x) * 4 + 3] != 0) lit.insert({x, y});
      }
    }
    return lit;
  }
};

struct LineCase {
  int x0, y0, x1, y1;
  std::vector<Pixel> plotted;
};

TEST_F(PrimitivesTest, LineWalkPlotsTheDocumentedPixels) {
  const LineCase cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {2, 2, 2, 2, {{2, 2}}},
      // Walked backwards the same way: the error term does not depend on direction.
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      // Only the start lies inside; the rest is clipped.
      {0, 0, -4, -1, {{0, 0}}},
      // Runs off the right edge: clipped pixel by pixel, the inside part still drawn.
      {13, 5, 20, 5, {{13, 5}, {14, 5}, {15, 5}}},
  };
  for (const LineCase& line : cases) {
    ClearScreen();
    DrawLine(line.x0, line.y0, line.x1, line.y1, 9, 8, 7);
    EXPECT_EQ(LitPixels(), std::set<Pixel>(line.plotted.begin(), line.plotted.end()))
        << "line (" << line.x0 << ", " << line.y0 << ") to (" << line.x1 << ", " << line.y1 << ")";
  }
}

TEST_F(PrimitivesTest, PlotWritesRgbAndOpaqueAlphaOnlyInsideThePlane) {
  PlotPixel(screenPlanes.width, 0, 1, 2, 3);
  PlotPixel(0, screenPlanes.height, 1, 2, 3);
  PlotPixel(-1, 0, 1, 2, 3);
  PlotPixel(0, -1, 1, 2, 3);
  EXPECT_TRUE(LitPixels().empty());

  PlotPixel(screenPlanes.width - 1, screenPlanes.height - 1, 10, 20, 30);
  const std::size_t last = static_cast<std::size_t>(screenPlanes.width) * screenPlanes.height * 4;
  EXPECT_EQ(screenPlanes.drawPlane[last - 4], 10);
  EXPECT_EQ(screenPlanes.drawPlane[last - 3], 20);
  EXPECT_EQ(screenPlanes.drawPlane[last - 2], 30);
  EXPECT_EQ(screenPlanes.drawPlane[last - 1], 255);

  WritePickId(-1, 3, 77);
  WritePickId(3, screenPlanes.height, 77);
  WritePickId(3, 4, 77);
  for (int y = 0; y < screenPlanes.height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      EXPECT_EQ(PickAt(x, y), (x == 3 && y == 4) ? 77 : 0);
    }
  }
}

TEST_F(PrimitivesTest, CrosshairAtTheCornersShowsOnlyTheArmsInside) {
  platform::ScreenRect window{0, 0, 32, 24};
  ASSERT_TRUE(platform::OpenDisplayWindow("GAME", 32, 24, 16, false));
  ASSERT_EQ(platform::DisplayWindowRect().right, window.right);

  PointAt(0, 0);
  DrawCrosshair();
  std::set<Pixel> expected;
  for (int i = 0; i <= 5; ++i) expected.insert({i, 0}), expected.insert({0, i});
  EXPECT_EQ(LitPixels(), expected);
  EXPECT_EQ(PixelAt(5, 0), 0xFFFFFFu);

  ClearScreen();
  const int right = screenPlanes.width - 1, top = screenPlanes.height - 1;
  PointAt(right, top);
  DrawCrosshair();
  expected.clear();
  for (int i = 0; i <= 5; ++i) expected.insert({right - i, top}), expected.insert({right, top - i});
  EXPECT_EQ(LitPixels(), expected);
}

TEST_F(PrimitivesTest, RectOutlineDrawsFourEdgesAndNoInside) {
  DrawRectOutline(2, 2, 5, 4, 1, 1, 1);
  std::set<Pixel> expected;
  for (int x = 2; x <= 5; ++x) expected.insert({x, 2}), expected.insert({x, 4});
  for (int y = 2; y <= 4; ++y) expected.insert({2, y}), expected.insert({5, y});
  EXPECT_EQ(LitPixels(), expected);
  EXPECT_EQ(PickAt(2, 2), 0);
}

TEST_F(PrimitivesTest, ClearEmptiesDrawAndPickPlanesButKeepsTheSavedImage) {
  PlotPixel(1, 1, 5, 5, 5);
  WritePickId(1, 1, 12001);
  SaveScreen();
  ClearScreen();
  EXPECT_EQ(PixelAt(1, 1), 0u);
  EXPECT_EQ(PickAt(1, 1), 0);
  RestoreScreen();
  EXPECT_EQ(PixelAt(1, 1), 0x050505u);
  EXPECT_EQ(PickAt(1, 1), 0);  // ids are not saved or restored

  // A restore right after a save or a restore has nothing to copy; any drawing after it
  // (a line, the crosshair, text) is undone by the next restore all the same.
  RestoreScreen();
  for (int pass = 0; pass < 2; ++pass) {
    DrawLine(0, 0, 3, 0, 9, 9, 9);
    RestoreScreen();
    EXPECT_EQ(PixelAt(2, 0), 0u) << pass;
    EXPECT_EQ(PixelAt(1, 1), 0x050505u) << pass;
  }
}

// Clears, saves and restores touch only what was drawn since; whatever the order of drawing,
// clearing, saving and restoring, the planes must hold what whole-plane operations would
// give. A long mixed sequence against a plain model of the three planes.
TEST_F(PrimitivesTest, ClearSaveAndRestoreMatchWholePlaneCopiesAfterAnyMixOfDrawing) {
  const int width = 40, height = 30;
  ResizeScreenPlanes(width, height);
  const std::size_t pixels = std::size_t{width} * height;
  std::vector<std::uint8_t> draw(pixels * 4, 0), saved(pixels * 4, 0);
  std::vector<ElementId> pick(pixels, 0);
  unsigned seed = 12345;
  const auto next = [&](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % range);
  };
  for (int step = 0; step < 4000; ++step) {
    const int kind = next(20);
    // Coordinates a little beyond the plane too, which are clipped.
    const int x = next(width + 6) - 3, y = next(height + 6) - 3;
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    const std::size_t at = inside ? std::size_t(y) * width + x : 0;
    if (kind < 12) {
      const auto shade = static_cast<std::uint8_t>(1 + next(250));
      PlotPixel(x, y, shade, 2, 3);
      if (inside) {
        draw[at * 4] = shade, draw[at * 4 + 1] = 2, draw[at * 4 + 2] = 3, draw[at * 4 + 3] = 255;
      }
    } else if (kind < 15) {
      WritePickId(x, y, 12000 + step);
      if (inside) pick[at] = 12000 + step;
    } else if (kind < 17) {
      ClearScreen();
      std::fill(draw.begin(), draw.end(), 0);
      std::fill(pick.begin(), pick.end(), 0);
    } else if (kind < 19) {
      SaveScreen();
      saved = draw;
    } else {
      RestoreScreen();
      draw = saved;
    }
    ASSERT_EQ(0, std::memcmp(screenPlanes.drawPlane.get(), draw.data(), draw.size())) << step;
    ASSERT_EQ(0, std::memcmp(screenPlanes.savedPlane.get(), saved.data(), saved.size())) << step;
    ASSERT_EQ(0, std::memcmp(screenPlanes.pickPlane.get(), pick.data(), pick.size() * 4)) << step;
  }
}

}  // namespace
