#include "display/character_glyphs.h"

#include <array>
#include <cstdint>
#include <vector>

#include "display/glyph_table.h"
#include "display/letter_glyphs.h"
#include "display/letter_marks.h"
#include "display/mark_shapes.h"

namespace font {

namespace {

constexpr char32_t kQuestionMark = 63;
constexpr char32_t kSpace = 32;
constexpr char32_t kNoBreakSpace = 0xA0;
// Every letter drawn beyond ASCII lies below this code; the index is direct up to it.
constexpr char32_t kIndexedCodes = 0x2000;
constexpr int kRows = 9;

// A glyph as rows of bits (bit 7 = column 0), rows 1–9 at [0]–[8].
struct GlyphBits {
  int advance = 0;
  unsigned char rows[kRows] = {};
};

GlyphBits BitsOf(const char* glyph) {
  GlyphBits bits;
  bits.advance = glyph[0] - '0';
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 0; column < bits.advance && column < 8; ++column) {
      if (glyph[8 * row + column] != '0') {
        bits.rows[row - 1] = static_cast<unsigned char>(bits.rows[row - 1] | (0x80 >> column));
      }
    }
  }
  return bits;
}

const MarkPlacement* PlacementOf(Mark mark) {
  for (const MarkPlacement& placement : kMarkPlacements) {
    if (placement.mark == mark) return &placement;
  }
  return nullptr;
}

int RowsOf(const MarkShape& shape) {
  int rows = 0;
  while (rows < kMaxMarkRows && !shape.rows[rows].empty()) ++rows;
  return rows;
}

// Rows free for a mark: above the topmost set row (top, 1-based) or below the lowest (bottom).
struct Free {
  int top = kRows + 1;  // the topmost row taken so far, above the letter
  int bottom = 0;       // the lowest row taken so far, below it
};

// The first row of a mark of `rows` rows on side, or 0 where it does not fit.
int FirstRowFor(MarkSide side, int rows, bool gap, const Free& free) {
  const int between = gap ? 1 : 0;
  if (side == MarkSide::kAbove) {
    const int first = free.top - between - rows;
    return first >= 1 ? first : 0;
  }
  const int first = free.bottom + between + 1;
  return first + rows - 1 <= kRows ? first : 0;
}

void Stamp(GlyphBits& bits, const MarkShape& shape, int firstRow, int column) {
  for (int r = 0; r < RowsOf(shape); ++r) {
    const std::string_view row = shape.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] == '1') {
        const int x = column + static_cast<int>(c);
        bits.rows[firstRow + r - 1] =
            static_cast<unsigned char>(bits.rows[firstRow + r - 1] | (0x80 >> x));
      }
    }
  }
}

// Places one mark; false where no shape fits (the mark is left out).
bool AddMark(GlyphBits& bits, Free& free, Mark mark) {
  const MarkPlacement* placement = PlacementOf(mark);
  if (placement == nullptr) return false;
  // A hanging mark with no room below the letter goes above it, as over a g.
  for (const MarkSide side : {placement->side, MarkSide::kAbove}) {
    for (const bool gap : {true, false}) {
      if (gap && placement->touches) continue;
      for (const MarkShape& shape : kMarkShapes) {
        const int width = static_cast<int>(shape.rows[0].size());
        if (shape.mark != mark || width > bits.advance) continue;
        const int rows = RowsOf(shape);
        const int first = FirstRowFor(side, rows, gap, free);
        if (first == 0) continue;
        const int column =
            placement->rightAligned ? bits.advance - width : (bits.advance - width) / 2;
        Stamp(bits, shape, first, column);
        if (side == MarkSide::kAbove) {
          free.top = first;
        } else {
          free.bottom = first + rows - 1;
        }
        return true;
      }
    }
  }
  return false;
}

struct Glyphs {
  std::vector<GlyphText> texts;                      // ours, indexed from 1
  std::array<std::uint16_t, kIndexedCodes> index{};  // 0: no glyph of its own
};

const char* Lookup(const Glyphs& glyphs, char32_t code) {
  if (code < kGlyphTable.size()) return GlyphFor(static_cast<unsigned char>(code));
  if (code < kIndexedCodes && glyphs.index[code] != 0) {
    return glyphs.texts[glyphs.index[code] - 1].data();
  }
  return nullptr;
}

void Add(Glyphs& glyphs, char32_t code, const GlyphBits& bits) {
  glyphs.texts.push_back(MakeGlyphText(static_cast<unsigned char>(bits.advance), bits.rows, '8'));
  glyphs.index[code] = static_cast<std::uint16_t>(glyphs.texts.size());
}

Glyphs BuildGlyphs() {
  Glyphs glyphs;
  glyphs.texts.reserve(std::size(kLetterGlyphs) + std::size(kMarkedLetters) + 1);
  for (const LetterGlyph& letter : kLetterGlyphs) {
    GlyphBits bits;
    bits.advance = letter.advance;
    for (int row = 0; row < kRows; ++row) bits.rows[row] = letter.rows[row];
    Add(glyphs, letter.code, bits);
  }
  Add(glyphs, kNoBreakSpace, BitsOf(GlyphFor(kSpace)));
  // Bases come before the letters made of them (a marked letter's base is never marked).
  for (const MarkedLetter& letter : kMarkedLetters) {
    const char* base = Lookup(glyphs, letter.base);
    if (base == nullptr || letter.code >= kIndexedCodes) continue;
    GlyphBits bits = BitsOf(base);
    Free free;
    for (int row = 1; row <= kRows; ++row) {
      if (bits.rows[row - 1] == 0) continue;
      if (free.top > kRows) free.top = row;
      free.bottom = row;
    }
    for (const Mark mark : letter.marks) {
      if (mark != Mark::kNone) AddMark(bits, free, mark);
    }
    Add(glyphs, letter.code, bits);
  }
  return glyphs;
}

const Glyphs& AllGlyphs() {
  static const Glyphs glyphs = BuildGlyphs();
  return glyphs;
}

}  // namespace

const char* GlyphForCharacter(char32_t code) {
  const char* glyph = Lookup(AllGlyphs(), code);
  return glyph != nullptr ? glyph : GlyphForStrayByte();
}

const char* GlyphForStrayByte() {
  return GlyphFor(static_cast<unsigned char>(kQuestionMark));
}

}  // namespace font
