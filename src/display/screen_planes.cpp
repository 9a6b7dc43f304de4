#include "display/screen_planes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "display/cursor.h"
#include "display/frame_presentation.h"
#include "platform/platform.h"

ScreenPlanes screenPlanes;

namespace {

// True while the draw plane holds exactly the saved image: after a save or a restore, until
// the next write. A view that redraws and saves on every pass is then restored for nothing,
// and the copy is skipped. Every write to the draw plane passes through this file.
bool drawMatchesSaved = false;

// Which bands of columns of each row may hold non-zero bytes, one bit a band of 2^bandShift
// columns (at most 64 bands a row). Each plane is zero outside its marked bands, so a clear
// zeroes, and a save or a restore copies, only what was drawn: the list view, redrawn on every
// pass, covers a small part of the screen. Marking costs a load a pixel. Owned by the main
// loop's thread, like the planes.
using PlaneBands = std::vector<std::uint64_t>;

PlaneBands drawBands;
PlaneBands savedBands;
PlaneBands pickBands;
int bandShift = 0;

// Which rows of the draw plane were written since it last matched the saved plane (kUnsaved)
// and since the frame was last handed over (kUnpresented): a save or a restore copies, and a
// presentation compares, only those rows. A page filling in changes a few cells at a time.
constexpr std::uint8_t kUnsaved = 1;
constexpr std::uint8_t kUnpresented = 2;
std::vector<std::uint8_t> rowMarks;

void MarkRow(int y) {
  std::uint8_t& marks = rowMarks[static_cast<std::size_t>(y)];
  if (marks != (kUnsaved | kUnpresented)) marks = kUnsaved | kUnpresented;
}

void MarkAllRows(std::uint8_t marks) {
  for (std::uint8_t& row : rowMarks) row |= marks;
}

// The rectangle the primitives may write (half-open), the whole planes unless a drawing
// limits itself to a part of them.
DrawClip clip;

std::uint64_t pixelsPlotted = 0;

void SizeBands() {
  bandShift = 0;
  while ((screenPlanes.width >> bandShift) >= 64) ++bandShift;
  const std::size_t rows = static_cast<std::size_t>(std::max(screenPlanes.height, 0));
  drawBands.assign(rows, 0);
  savedBands.assign(rows, 0);
  pickBands.assign(rows, 0);
  rowMarks.assign(rows, kUnsaved | kUnpresented);
  clip = {0, 0, screenPlanes.width, screenPlanes.height};
}

// Bands that were never sized for the planes count as drawn everywhere.
std::uint64_t BandsOf(const PlaneBands& bands, int y) {
  if (bands.size() != static_cast<std::size_t>(screenPlanes.height)) return ~std::uint64_t{0};
  return bands[static_cast<std::size_t>(y)];
}

// Only for a pixel inside the planes, whose bands SizeBands has sized.
void Mark(PlaneBands& bands, int x, int y) {
  std::uint64_t& marked = bands[static_cast<std::size_t>(y)];
  const std::uint64_t band = std::uint64_t{1} << (x >> bandShift);
  // Written only when new: a row drawn pixel by pixel then costs a load a pixel, not a store.
  if ((marked & band) == 0) marked |= band;
}

// Calls act(first column, column count) for each run of marked bands of one row.
template <typename Act>
void ForEachRun(std::uint64_t marked, Act act) {
  while (marked != 0) {
    const int first = std::countr_zero(marked);
    const int count = std::countr_one(marked >> first);
    const int begin = first << bandShift;
    const int end = std::min((first + count) << bandShift, screenPlanes.width);
    if (begin < end) act(begin, end - begin);
    marked = count + first >= 64 ? 0 : marked & (~std::uint64_t{0} << (first + count));
  }
}

void ZeroPlane(std::uint8_t* bytes, std::size_t pixelBytes, PlaneBands& bands) {
  const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * pixelBytes;
  for (int y = 0; y < screenPlanes.height; ++y) {
    std::uint8_t* row = bytes + static_cast<std::size_t>(y) * rowBytes;
    ForEachRun(BandsOf(bands, y), [&](int begin, int count) {
      std::memset(row + static_cast<std::size_t>(begin) * pixelBytes, 0,
                  static_cast<std::size_t>(count) * pixelBytes);
    });
  }
  bands.assign(static_cast<std::size_t>(std::max(screenPlanes.height, 0)), 0);
}

// Makes one colour plane equal to the other: only where either may hold non-zero bytes, and
// only in the rows written since they were last equal. Rows copied into the draw plane are
// marked unpresented.
void CopyPlane(const std::uint8_t* from, const PlaneBands& fromBands, std::uint8_t* to,
               PlaneBands& toBands, bool intoDrawPlane) {
  const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * 4;
  const bool marked = rowMarks.size() == static_cast<std::size_t>(screenPlanes.height);
  const bool bandsSized = toBands.size() == fromBands.size() &&
                          fromBands.size() == static_cast<std::size_t>(screenPlanes.height);
  for (int y = 0; y < screenPlanes.height; ++y) {
    std::uint8_t* marks = marked ? &rowMarks[static_cast<std::size_t>(y)] : nullptr;
    if (marks != nullptr && (*marks & kUnsaved) == 0) continue;
    const std::size_t row = static_cast<std::size_t>(y) * rowBytes;
    ForEachRun(BandsOf(fromBands, y) | BandsOf(toBands, y), [&](int begin, int count) {
      const std::size_t at = row + static_cast<std::size_t>(begin) * 4;
      std::memcpy(to + at, from + at, static_cast<std::size_t>(count) * 4);
    });
    if (bandsSized) toBands[static_cast<std::size_t>(y)] = fromBands[static_cast<std::size_t>(y)];
    if (marks != nullptr) {
      *marks = static_cast<std::uint8_t>(*marks & ~kUnsaved);
      if (intoDrawPlane) *marks |= kUnpresented;
    }
  }
  if (!bandsSized) toBands = fromBands;
}

std::size_t PixelCount() {
  return static_cast<std::size_t>(screenPlanes.width) *
         static_cast<std::size_t>(screenPlanes.height);
}

bool InsidePlanes(int x, int y) {
  return x >= 0 && y >= 0 && x < screenPlanes.width && y < screenPlanes.height &&
         screenPlanes.drawPlane != nullptr;
}

// Inside the planes and the clip: where the primitives may write.
bool InsideClip(int x, int y) {
  return x >= clip.left && y >= clip.bottom && x < clip.right && y < clip.top &&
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
  // Every view writes the planes whole soon after; their pages are faulted in at once here,
  // contents untouched, rather than one by one in the middle of a view's first frame.
  platform::PreparePagesForWriting(screenPlanes.drawPlane.get(), pixels * 4);
  platform::PreparePagesForWriting(screenPlanes.savedPlane.get(), pixels * 4);
  platform::PreparePagesForWriting(reinterpret_cast<std::uint8_t*>(screenPlanes.pickPlane.get()),
                                   pixels * sizeof(ElementId));
  drawMatchesSaved = false;
  SizeBands();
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
  MarkAllRows(kUnsaved | kUnpresented);
  if (screenPlanes.drawPlane) ZeroPlane(screenPlanes.drawPlane.get(), 4, drawBands);
  if (screenPlanes.pickPlane) {
    ZeroPlane(reinterpret_cast<std::uint8_t*>(screenPlanes.pickPlane.get()), sizeof(ElementId),
              pickBands);
  }
}

void SaveScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane) return;
  CopyPlane(screenPlanes.drawPlane.get(), drawBands, screenPlanes.savedPlane.get(), savedBands,
            false);
  drawMatchesSaved = true;
}

void RestoreScreen() {
  if (!screenPlanes.drawPlane || !screenPlanes.savedPlane || drawMatchesSaved) return;
  CopyPlane(screenPlanes.savedPlane.get(), savedBands, screenPlanes.drawPlane.get(), drawBands,
            true);
  drawMatchesSaved = true;
}

void ClearDrawPlane() {
  drawMatchesSaved = false;
  MarkAllRows(kUnsaved | kUnpresented);
  if (screenPlanes.drawPlane) ZeroPlane(screenPlanes.drawPlane.get(), 4, drawBands);
}

std::vector<std::uint8_t> CopySavedImage() {
  if (!screenPlanes.savedPlane) return {};
  const std::uint8_t* saved = screenPlanes.savedPlane.get();
  return {saved, saved + PixelCount() * 4};
}

void PutBackSavedImage(const std::vector<std::uint8_t>& image) {
  if (!screenPlanes.savedPlane || image.size() != PixelCount() * 4) return;
  std::memcpy(screenPlanes.savedPlane.get(), image.data(), image.size());
  // Anything may be non-zero now.
  savedBands.assign(static_cast<std::size_t>(std::max(screenPlanes.height, 0)), ~std::uint64_t{0});
  MarkAllRows(kUnsaved);
  drawMatchesSaved = false;
}

void SetDrawClip(int left, int bottom, int right, int top) {
  clip = {std::max(left, 0), std::max(bottom, 0), std::min(right, screenPlanes.width),
          std::min(top, screenPlanes.height)};
}

void ClearDrawClip() {
  clip = {0, 0, screenPlanes.width, screenPlanes.height};
}

DrawClip CurrentDrawClip() {
  return clip;
}

void ClearInsideClip() {
  if (!screenPlanes.drawPlane || !screenPlanes.pickPlane || clip.left >= clip.right) return;
  drawMatchesSaved = false;
  const std::size_t count = static_cast<std::size_t>(clip.right - clip.left);
  for (int y = clip.bottom; y < clip.top; ++y) {
    MarkRow(y);
    const std::size_t at = PixelIndex(clip.left, y);
    std::memset(screenPlanes.drawPlane.get() + at * 4, 0, count * 4);
    std::fill_n(screenPlanes.pickPlane.get() + at, count, ElementId{0});
  }
}

std::uint64_t PixelsPlotted() {
  return pixelsPlotted;
}

bool DrawRowUnpresented(int y) {
  if (rowMarks.size() != static_cast<std::size_t>(screenPlanes.height)) return true;
  return (rowMarks[static_cast<std::size_t>(y)] & kUnpresented) != 0;
}

void MarkDrawPlanePresented() {
  for (std::uint8_t& row : rowMarks) row = static_cast<std::uint8_t>(row & ~kUnpresented);
}

void PlotPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!InsideClip(x, y)) return;
  drawMatchesSaved = false;
  pixelsPlotted += 1;
  Mark(drawBands, x, y);
  MarkRow(y);
  std::uint8_t* pixel = screenPlanes.drawPlane.get() + PixelIndex(x, y) * 4;
  pixel[0] = red;
  pixel[1] = green;
  pixel[2] = blue;
  pixel[3] = 255;
}

void WritePickId(int x, int y, ElementId id) {
  if (!InsideClip(x, y) || !screenPlanes.pickPlane) return;
  Mark(pickBands, x, y);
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
