#include "display/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "display/character_glyphs.h"
#include "platform/utf8.h"
#include "state/launcher_state.h"

char TextBuffer[kTextBufferSize];

namespace {

int Advance(const char* glyph) {
  return glyph[0] - '0';
}

// Calls draw(glyph) for each character of TextBuffer, read as UTF-8, until draw returns false.
template <typename Draw>
void ForEachGlyph(Draw draw) {
  const std::string_view text(TextBuffer);
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    std::size_t length = 0;
    const bool character = platform::DecodeUtf8(text, at, point, length);
    if (!draw(character ? font::GlyphForCharacter(point) : font::GlyphForStrayByte())) return;
    at += length;
  }
}

// Copies the first `bytes` bytes of text into TextBuffer and terminates it.
void StoreText(const char* text, std::size_t bytes) {
  std::memcpy(TextBuffer, text, bytes);
  TextBuffer[bytes] = '\0';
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
  ForEachGlyph([&](const char* glyph) {
    if (pen >= screenPlanes.width) return false;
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
    return true;
  });
}

}  // namespace

void FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(TextBuffer, kTextBufferSize, format, arguments);
  va_end(arguments);
  if (length >= static_cast<int>(kTextBufferSize)) {
    // Cut: formatted whole once more, so that the cut falls after a whole character.
    std::vector<char> whole(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, again);
    FormatTextCut(whole.data(), whole.size());
  }
  va_end(again);
}

void FormatTextCut(const char* text, std::size_t characters) {
  StoreText(text, platform::Utf8PrefixBytes(text, characters, kTextBufferSize - 1));
}

void FormatTextKeepingEnd(const char* text) {
  static constexpr std::string_view kCutMark = "...";
  const std::string_view whole(text);
  if (whole.size() < kTextBufferSize) {
    StoreText(text, whole.size());
    return;
  }
  // The kept end starts at the first character that lets it fit behind the mark.
  const std::size_t room = kTextBufferSize - 1 - kCutMark.size();
  std::size_t start = 0;
  while (whole.size() - start > room) {
    char32_t point = 0;
    std::size_t length = 0;
    platform::DecodeUtf8(whole, start, point, length);
    start += length;
  }
  std::memcpy(TextBuffer, kCutMark.data(), kCutMark.size());
  std::memcpy(TextBuffer + kCutMark.size(), text + start, whole.size() - start + 1);
}

int TextBufferWidth() {
  int width = 0;
  ForEachGlyph([&width](const char* glyph) {
    width += Advance(glyph) + 1;
    return true;
  });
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
