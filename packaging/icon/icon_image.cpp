/*
 * Draws the icon as RGBA pixels on a 16 × 16 design grid. It finds the glyph for 'T' in the font
 * table, crops it to its set pixels, doubles it and centres it. Then it maps every output pixel to
 * a grid cell: cells on the outer ring are white, letter cells are yellow and the rest are black.
 * DrawIcon runs PlaceLetter again on each call.
 */
#include "icon_image.h"

#include <array>

#include "display/glyph_table.h"

namespace icon {
namespace {

using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kScreenBlack{0, 0, 0};
constexpr Colour kFrameWhite{255, 255, 255};
constexpr Colour kTitleYellow{255, 255, 0};

constexpr unsigned char kLetter = 'T';
constexpr int kLetterScale = 2;

// When no glyph has the letter's code, this falls back to the table's first glyph.
const font::GlyphRows& LetterGlyph() {
  for (const font::GlyphRows& glyph : font::kGlyphRows) {
    if (glyph.code == kLetter) return glyph;
  }
  return font::kGlyphRows[0];
}

// The letter's set pixels, scaled and centred on the design grid.
struct LetterCells {
  bool set[kDesignCells][kDesignCells] = {};
};

LetterCells PlaceLetter() {
  const font::GlyphRows& glyph = LetterGlyph();
  int top = 9, bottom = -1, left = 8, right = -1;
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((glyph.rows[row] & (0x80 >> column)) == 0) continue;
      top = row < top ? row : top;
      bottom = row > bottom ? row : bottom;
      left = column < left ? column : left;
      right = column > right ? column : right;
    }
  }
  LetterCells cells;
  // A glyph cropped to 5 columns and scaled by 2 fills 10 cells, which leaves (16 − 10) / 2 = 3
  // cells on the left.
  const int originY = (kDesignCells - (bottom - top + 1) * kLetterScale) / 2;
  const int originX = (kDesignCells - (right - left + 1) * kLetterScale) / 2;
  for (int y = 0; y < kDesignCells; ++y) {
    for (int x = 0; x < kDesignCells; ++x) {
      const int row = top + (y - originY) / kLetterScale;
      const int column = left + (x - originX) / kLetterScale;
      if (y < originY || x < originX || row > bottom || column > right) continue;
      cells.set[y][x] = (glyph.rows[row] & (0x80 >> column)) != 0;
    }
  }
  return cells;
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size) {
  const LetterCells letter = PlaceLetter();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer scaling: at 48 pixels, x = 0 to 2 all map to cell 0, so each cell becomes a 3 × 3
      // block, and the outer ring of cells is the frame.
      const int cellX = x * kDesignCells / size;
      const int cellY = y * kDesignCells / size;
      const bool edge =
          cellX == 0 || cellY == 0 || cellX == kDesignCells - 1 || cellY == kDesignCells - 1;
      const Colour& colour = edge                       ? kFrameWhite
                             : letter.set[cellY][cellX] ? kTitleYellow
                                                        : kScreenBlack;
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      pixel[0] = colour[0];
      pixel[1] = colour[1];
      pixel[2] = colour[2];
      pixel[3] = 255;
    }
  }
  return pixels;
}

}  // namespace icon
