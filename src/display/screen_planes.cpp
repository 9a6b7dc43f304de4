#include "display/screen_planes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "display/frame_presentation.h"
#include "launcher/cursor.h"
#include "platform/platform.h"

ScreenPlanes screenPlanes;

namespace {

// True while the draw plane holds exactly the saved image: after a save or a restore, until
// the next write. A view that redraws and saves on every pass is then restored for nothing,
// and the copy is skipped. Every write to the draw plane passes through this file.
bool drawMatchesSaved = false;

// The columns [begin, end) of one row that may hold non-zero bytes. Each plane is zero outside
// its rows' extents, so a clear zeroes, and a save or a restore copies, only what was drawn:
// the list view, redrawn on every pass, covers a small part of the screen. Owned by the main
// loop's thread, like the planes.
struct RowExtent {
  int begin = 0;
  int end = 0;
};
using PlaneExtents = std::vector<RowExtent>;

PlaneExtents drawExtents;
PlaneExtents savedExtents;
PlaneExtents pickExtents;

void EmptyExtents(PlaneExtents& extents) {
  extents.assign(static_cast<std::size_t>(std::max(screenPlanes.height, 0)),
                 RowExtent{screenPlanes.width, 0});
}

// A plane whose extents were never sized for the planes counts as drawn everywhere.
RowExtent ExtentOf(const PlaneExtents& extents, int y) {
  if (extents.size() != static_cast<std::size_t>(screenPlanes.height)) {
    return {0, screenPlanes.width};
  }
  return extents[static_cast<std::size_t>(y)];
}

void Widen(PlaneExtents& extents, int x, int y) {
  if (extents.size() != static_cast<std::size_t>(screenPlanes.height)) return;
  RowExtent& row = extents[static_cast<std::size_t>(y)];
  row.begin = std::min(row.begin, x);
  row.end = std::max(row.end, x + 1);
}

void ZeroPlane(std::uint8_t* bytes, std::size_t pixelBytes, PlaneExtents& extents) {
  const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * pixelBytes;
  for (int y = 0; y < screenPlanes.height; ++y) {
    const RowExtent row = ExtentOf(extents, y);
    if (row.begin >= row.end) continue;
    std::memset(bytes + static_cast<std::size_t>(y) * rowBytes +
                    static_cast<std::size_t>(row.begin) * pixelBytes,
                0, static_cast<std::size_t>(row.end - row.begin) * pixelBytes);
  }
  EmptyExtents(extents);
}

// Makes one colour plane equal to the other: only where either may hold non-zero bytes.
void CopyPlane(const std::uint8_t* from, const PlaneExtents& fromExtents, std::uint8_t* to,
               PlaneExtents& toExtents) {
  const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * 4;
  for (int y = 0; y < screenPlanes.height; ++y) {
    const RowExtent source = ExtentOf(fromExtents, y);
    const RowExtent target = ExtentOf(toExtents, y);
    const int begin = std::min(source.begin, target.begin);
    const int end = std::max(source.end, target.end);
    if (begin >= end) continue;
    const std::size_t at =
        static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(begin) * 4;
    std::memcpy(to + at, from + at, static_cast<std::size_t>(end - begin) * 4);
  }
  toExtents = fromExtents;
}

std::size_t PixelCount() {
  return static_cast<std::size_t>(screenPlanes.width) *
         static_cast<std::size_t>(screenPlanes.height);
}

bool InsidePlanes(int x, int y) {
  return x >= 0 && y >= 0 && x < screenPlanes.width && y < screenPlanes.height &&
         screenPlanes.drawPlane != nullptr;
}

std::size_t PixelIndex(int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(screenPlanes.width) +
         static_cast<std::size_t>(x);
}

}  // namespace

void ResizeScreenPlanes(int width, int height) {
  screenPlanes.width = width;
  screenPlanes.height = height;
  ReleaseScreenPlanes();
  const std::size_t pixels = PixelCount();
  screenPlanes.drawPlane = AllocateZeroedTable<std::uint8_t>(pixels * 4);
  screenPlanes.savedPlane = AllocateZeroedTable<std::uint8_t>(pixels * 4);
  screenPlanes.pickPlane = AllocateZeroedTable<ElementId>(pixels);
  drawMatchesSaved = false;
  EmptyExtents(drawExtents);
  EmptyExtents(savedExtents);
  EmptyExtents(pickExtents);
}

void ReleaseScreenPlanes() {
  screenPlanes.drawPlane.reset();
  screenPlanes.savedPlane.reset();
  screenPlanes.pickPlane.reset();
  ForgetPresentedFrame();
}

void ClearScreen() {
  platform::ClearWindowBuffers();
  drawMatchesSaved = false;
  if (screenPlanes.drawPlane) ZeroPlane(screenPlanes.drawPlane.get(), 4, drawExtents);
  if (screenPlanes.pickPlane) {
    ZeroPlane(reinterpret_cast<std::uint8_t*>(screenPlanes.pickPlane.get()), sizeof(ElementId),
              pickExtents);
  }
}

void SaveScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane) return;
  CopyPlane(screenPlanes.drawPlane.get(), drawExtents, screenPlanes.savedPlane.get(), savedExtents);
  drawMatchesSaved = true;
}

void RestoreScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane || drawMatchesSaved) return;
  CopyPlane(screenPlanes.savedPlane.get(), savedExtents, screenPlanes.drawPlane.get(), drawExtents);
  drawMatchesSaved = true;
}

void PlotPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!InsidePlanes(x, y)) return;
  drawMatchesSaved = false;
  Widen(drawExtents, x, y);
  std::uint8_t* pixel = screenPlanes.drawPlane.get() + PixelIndex(x, y) * 4;
  pixel[0] = red;
  pixel[1] = green;
  pixel[2] = blue;
  pixel[3] = 255;
}

void WritePickId(int x, int y, ElementId id) {
  if (!InsidePlanes(x, y) || !screenPlanes.pickPlane) return;
  Widen(pickExtents, x, y);
  screenPlanes.pickPlane[PixelIndex(x, y)] = id;
}

// An integer error walk whose error starts at the minor length; its exact pixels are part of
// how every frame looks, so it is kept as it is rather than replaced by a midpoint walk.
void DrawLine(int x0, int y0, int x1, int y1, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue) {
  const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int sx = (x1 > x0) - (x1 < x0);
  const int sy = (y1 > y0) - (y1 < y0);
  int x = x0;
  int y = y0;
  PlotPixel(x, y, red, green, blue);
  if (dx > dy) {
    int error = dy;
    for (int step = 0; step < dx; ++step) {
      error += dy;
      if (error > dx) {
        error -= dx;
        y += sy;
      }
      x += sx;
      PlotPixel(x, y, red, green, blue);
    }
  } else {
    int error = dx;
    for (int step = 0; step < dy; ++step) {
      error += dx;
      if (error > dy) {
        error -= dy;
        x += sx;
      }
      y += sy;
      PlotPixel(x, y, red, green, blue);
    }
  }
}

void DrawRectOutline(int x0, int y0, int x1, int y1, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue) {
  DrawLine(x0, y0, x1, y0, red, green, blue);
  DrawLine(x1, y0, x1, y1, red, green, blue);
  DrawLine(x0, y0, x0, y1, red, green, blue);
  DrawLine(x0, y1, x1, y1, red, green, blue);
}

void DrawCrosshair() {
  const int cx = CursorLogicalX();
  const int cy = CursorLogicalY();
  DrawLine(cx, cy, cx + 5, cy, 255, 255, 255);
  DrawLine(cx, cy, cx, cy + 5, 255, 255, 255);
  DrawLine(cx, cy, cx - 5, cy, 255, 255, 255);
  DrawLine(cx, cy, cx, cy - 5, 255, 255, 255);
}

ElementId PickIdUnderCursor() {
  const int x = CursorLogicalX();
  const int y = CursorLogicalY();
  if (!InsidePlanes(x, y) || !screenPlanes.pickPlane) return 0;
  return screenPlanes.pickPlane[PixelIndex(x, y)];
}
