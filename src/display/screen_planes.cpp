#include "display/screen_planes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/frame_presentation.h"
#include "launcher/cursor.h"
#include "platform/platform.h"

ScreenPlanes screenPlanes;

namespace {

// True while the draw plane holds exactly the saved image: after a save or a restore, until
// the next write. A view that redraws and saves on every pass is then restored for nothing,
// and the copy is skipped. Every write to the draw plane passes through this file.
bool drawMatchesSaved = false;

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
  if (screenPlanes.drawPlane) std::memset(screenPlanes.drawPlane.get(), 0, PixelCount() * 4);
  if (screenPlanes.pickPlane) std::fill_n(screenPlanes.pickPlane.get(), PixelCount(), 0);
}

void SaveScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane) return;
  std::memcpy(screenPlanes.savedPlane.get(), screenPlanes.drawPlane.get(), PixelCount() * 4);
  drawMatchesSaved = true;
}

void RestoreScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane || drawMatchesSaved) return;
  std::memcpy(screenPlanes.drawPlane.get(), screenPlanes.savedPlane.get(), PixelCount() * 4);
  drawMatchesSaved = true;
}

void PlotPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!InsidePlanes(x, y)) return;
  drawMatchesSaved = false;
  std::uint8_t* pixel = screenPlanes.drawPlane.get() + PixelIndex(x, y) * 4;
  pixel[0] = red;
  pixel[1] = green;
  pixel[2] = blue;
  pixel[3] = 255;
}

void WritePickId(int x, int y, ElementId id) {
  if (!InsidePlanes(x, y) || !screenPlanes.pickPlane) return;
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
