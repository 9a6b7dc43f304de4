#include "display/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/glyph_table.h"
#include "state/launcher_state.h"

char TextBuffer[kTextBufferSize];

namespace {

int Advance(const char* glyph) {
  return glyph[0] - '0';
}

std::uint8_t Channel(int value) {
  return static_cast<std::uint8_t>(value);
}

// Glyph cells reach from plane row y + 1 (pixels of row 1) down to y − 9 (ids of row 9).
constexpr int kTopReach = 1;
constexpr int kBottomReach = 9;

void WalkText(int x, int y, int red, int green, int blue, bool pickable, ElementId id) {
  // A text wholly above or below the plane, or a pen past its right edge, changes nothing;
  // stopping there also keeps the row and pen sums of far-off positions inside int.
  if (y < -kTopReach || y - kBottomReach >= screenPlanes.height) return;
  int pen = x;
  for (const char* c = TextBuffer; *c != '\0' && pen < screenPlanes.width; ++c) {
    const char* glyph = font::GlyphFor(static_cast<unsigned char>(*c));
    const int advance = Advance(glyph);
    for (int row = 1; row <= 9; ++row) {
      for (int column = 0; column < advance; ++column) {
        if (glyph[8 * row + column] != '0') {
          PlotPixel(pen + column, y - row + 2, Channel(red), Channel(green), Channel(blue));
        }
        if (pickable) WritePickId(pen + column, y - row, id);
      }
    }
    pen += advance + 1;
  }
}

}  // namespace

void FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(TextBuffer, kTextBufferSize, format, arguments);
  va_end(arguments);
}

void FormatTextKeepingEnd(const char* text) {
  static constexpr char kCutMark[] = "...";
  const std::size_t length = std::strlen(text);
  if (length < kTextBufferSize) {
    std::memcpy(TextBuffer, text, length + 1);
    return;
  }
  const std::size_t kept = kTextBufferSize - 1 - (sizeof kCutMark - 1);
  std::memcpy(TextBuffer, kCutMark, sizeof kCutMark - 1);
  std::memcpy(TextBuffer + sizeof kCutMark - 1, text + length - kept, kept + 1);
}

int TextBufferWidth() {
  int width = 0;
  for (const char* c = TextBuffer; *c != '\0'; ++c) {
    width += Advance(font::GlyphFor(static_cast<unsigned char>(*c))) + 1;
  }
  return width;
}

void DrawText(int x, int y, int red, int green, int blue) {
  WalkText(x, y, red, green, blue, false, 0);
}

void DrawPickableText(int x, int y, int red, int green, int blue, ElementId id) {
  WalkText(x, y, red, green, blue, true, id);
}

void DrawLabelButton(const char* label, int xOffset, ElementId id) {
  if (launcherState.pictureShown != 0) return;
  FormatText("%s", label);
  DrawPickableText(launcherState.panX + xOffset, launcherState.panY + screenPlanes.height - 11, 255,
                   255, 0, id);
}
