/*
 * Draws the launcher's marks into the screen planes with the program's own drawing code, turns
 * each mark into the pixels of its bounding box, and checks a captured window against them. Each
 * public builder resets the scripted backend, sizes the planes to the logical screen with its
 * zoom, and releases them before returning. The plane is cleared before each mark so that
 * CollectMark sees that mark alone.
 */
#include "expected_marks.h"

#include <algorithm>
#include <cstring>

#include "display/screen_planes.h"
#include "display/text.h"
#include "platform/scripted/scripted.h"

namespace e2e {
namespace {

constexpr unsigned kYellow = 0xFFFF00;
constexpr unsigned kWhite = 0xFFFFFF;

// Plane rows are taken as-is and used as bottom-based MarkPixel y; the fourth byte of each pixel
// is ignored.
unsigned PlaneColour(int x, int y) {
  const std::uint8_t* pixel =
      screenPlanes.drawPlane.get() + (static_cast<std::size_t>(y) * screenPlanes.width + x) * 4;
  return (unsigned{pixel[0]} << 16) | (unsigned{pixel[1]} << 8) | pixel[2];
}

void ClearPlane() {
  std::memset(screenPlanes.drawPlane.get(), 0,
              static_cast<std::size_t>(screenPlanes.width) * screenPlanes.height * 4);
}

// The drawn pixels of one mark, and the undrawn ones inside its box.
void CollectMark(unsigned colour, std::vector<MarkPixel>& marks) {
  // The bounds start inverted, so a colour that appears nowhere leaves left > right and adds no
  // pixel.
  int left = screenPlanes.width, right = -1, bottom = screenPlanes.height, top = -1;
  for (int y = 0; y < screenPlanes.height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      if (PlaneColour(x, y) != colour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::min(bottom, y);
      top = std::max(top, y);
    }
  }
  for (int y = bottom; y <= top; ++y) {
    for (int x = left; x <= right; ++x) {
      // Each pixel of the box is recorded, drawn or not, so holes inside a glyph must also lack
      // the colour in the window.
      marks.push_back({x, y, colour, PlaneColour(x, y) == colour});
    }
  }
}

// Device pixels of logical pixel (x, y): a zoom × zoom block, rows counted from the top.
template <typename Visit>
void ForBlock(const LogicalScreen& screen, int x, int y, Visit visit) {
  for (int dy = 0; dy < screen.zoom; ++dy) {
    for (int dx = 0; dx < screen.zoom; ++dx) {
      // Window rows count from the top: on a 540-row screen at zoom 2, logical y 0 covers device
      // rows 1078 and 1079.
      visit(x * screen.zoom + dx, (screen.height - 1 - y) * screen.zoom + dy);
    }
  }
}

void DrawTextMark(int x, int y, const std::string& text, unsigned colour,
                  std::vector<MarkPixel>& marks) {
  ClearPlane();
  FormatText("%s", text.c_str());
  DrawText(x, y, static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xFF),
           static_cast<int>(colour & 0xFF));
  CollectMark(colour, marks);
}

}  // namespace

std::vector<MarkPixel> TextMarks(const LogicalScreen& screen, int x, int y, const std::string& text,
                                 unsigned colour) {
  scripted::Reset();
  ResizeScreenPlanes(screen.width, screen.height);
  screenPlanes.zoom = screen.zoom;
  std::vector<MarkPixel> marks;
  DrawTextMark(x, y, text, colour, marks);
  ReleaseScreenPlanes();
  return marks;
}

std::vector<MarkPixel> TitleAndCrosshair(const LogicalScreen& screen, int pointerX, int pointerY) {
  scripted::Reset();
  ResizeScreenPlanes(screen.width, screen.height);
  screenPlanes.zoom = screen.zoom;
  std::vector<MarkPixel> marks;

  DrawTextMark(12, screen.height - 11, "TUNDRALUX", kYellow, marks);

  ClearPlane();
  // The window is opened at device size before the cursor is set and the crosshair drawn; the
  // final Reset clears this scripted state for later callers.
  platform::OpenDisplayWindow("GAME", screen.width * screen.zoom, screen.height * screen.zoom, 16,
                              false);
  scripted::SetCursor(pointerX, pointerY);
  DrawCrosshair();
  CollectMark(kWhite, marks);

  ReleaseScreenPlanes();
  scripted::Reset();
  return marks;
}

std::vector<MarkPixel> Mismatches(const Image& window, const LogicalScreen& screen,
                                  const std::vector<MarkPixel>& marks) {
  std::vector<MarkPixel> wrong;
  // Unlike FrameMismatches, the size must match exactly; otherwise every mark counts as wrong.
  if (window.width != screen.width * screen.zoom || window.height != screen.height * screen.zoom) {
    return marks;
  }
  for (const MarkPixel& mark : marks) {
    bool ok = true;
    // A mark passes only if all zoom × zoom device pixels agree with its drawn flag.
    ForBlock(screen, mark.x, mark.y, [&](int x, int y) {
      if ((window.At(x, y) == mark.colour) != mark.drawn) ok = false;
    });
    if (!ok) wrong.push_back(mark);
  }
  return wrong;
}

Image DiffImage(const Image& window, const LogicalScreen& screen,
                const std::vector<MarkPixel>& mismatches) {
  Image diff = window;
  // Each channel drops to a third so that the red blocks stand out; a wrongly sized window comes
  // back dimmed but unmarked.
  for (std::uint8_t& channel : diff.rgb) channel = static_cast<std::uint8_t>(channel / 3);
  if (window.width != screen.width * screen.zoom || window.height != screen.height * screen.zoom) {
    return diff;
  }
  for (const MarkPixel& mark : mismatches) {
    ForBlock(screen, mark.x, mark.y, [&](int x, int y) { diff.Set(x, y, 0xFF0000); });
  }
  return diff;
}

}  // namespace e2e
