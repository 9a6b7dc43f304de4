// expected_marks.h — what the launcher must show, drawn by the portable code itself.
//
// The title and the crosshair are drawn into the screen planes exactly as the program draws
// them (through the scripted backend, with the pointer where the test put it), and the
// result is compared with the real window pixel by pixel at the window's zoom.
#pragma once

#include <string>
#include <vector>

#include "x_image.h"

namespace e2e {

struct LogicalScreen {
  int width = 0;
  int height = 0;
  int zoom = 0;
};

// One logical pixel that must show colour (0xRRGGBB), or must not show it.
struct MarkPixel {
  int x = 0;
  int y = 0;  // counted from the bottom
  unsigned colour = 0;
  bool drawn = true;
};

// The yellow title "TUNDRALUX" (no offsets) and the white crosshair for the pointer at
// (pointerX, pointerY) on a window at the desktop's origin; around each drawn pixel, the
// pixels of the same mark's box that must not show its colour.
std::vector<MarkPixel> TitleAndCrosshair(const LogicalScreen& screen, int pointerX, int pointerY);

// A text as the launcher draws it at logical (x, y) in colour (0xRRGGBB): its drawn pixels
// and the undrawn ones of its box. Empty for a text that sets no pixel.
std::vector<MarkPixel> TextMarks(const LogicalScreen& screen, int x, int y, const std::string& text,
                                 unsigned colour);

// Pixels of the window image that break the marks, as logical pixels; empty when none.
std::vector<MarkPixel> Mismatches(const Image& window, const LogicalScreen& screen,
                                  const std::vector<MarkPixel>& marks);

// The window image dimmed, with every device pixel of a mismatch in red.
Image DiffImage(const Image& window, const LogicalScreen& screen,
                const std::vector<MarkPixel>& mismatches);

}  // namespace e2e
