// mark_shapes.h — the marks added to a base letter's glyph (é, Å, ç, ő, Ё …), as data.
//
// A marked letter keeps every pixel of its base letter and its advance; each mark goes into
// the rows the letter leaves free: above it, or below it for the marks that hang (where no row
// is free below, as under a g, above it instead). A mark is drawn in the first of its shapes
// that fits the letter's advance and the free rows with an empty row between mark and letter;
// where none fits so, in the first that fits touching the letter; where none fits at all it is
// left out. Shapes are rows of '0' and '1', top row first, centred on the advance (the ogonek
// at its right end).
#pragma once

#include <string_view>

namespace font {

enum class Mark : unsigned char {
  kNone,
  kGrave,
  kAcute,
  kCircumflex,
  kTilde,
  kMacron,
  kBreve,
  kDotAbove,
  kDiaeresis,
  kRing,
  kDoubleAcute,
  kCaron,
  kDoubleGrave,
  kDotBelow,
  kCommaBelow,
  kCedilla,
  kOgonek,
};

enum class MarkSide : unsigned char { kAbove, kBelow };

struct MarkPlacement {
  Mark mark;
  MarkSide side;
  bool touches;       // drawn against the letter, never with a row between (cedilla, ogonek)
  bool rightAligned;  // at the advance's right end rather than centred
};

inline constexpr MarkPlacement kMarkPlacements[] = {
    {Mark::kGrave, MarkSide::kAbove, false, false},
    {Mark::kAcute, MarkSide::kAbove, false, false},
    {Mark::kCircumflex, MarkSide::kAbove, false, false},
    {Mark::kTilde, MarkSide::kAbove, false, false},
    {Mark::kMacron, MarkSide::kAbove, false, false},
    {Mark::kBreve, MarkSide::kAbove, false, false},
    {Mark::kDotAbove, MarkSide::kAbove, false, false},
    {Mark::kDiaeresis, MarkSide::kAbove, false, false},
    {Mark::kRing, MarkSide::kAbove, false, false},
    {Mark::kDoubleAcute, MarkSide::kAbove, false, false},
    {Mark::kCaron, MarkSide::kAbove, false, false},
    {Mark::kDoubleGrave, MarkSide::kAbove, false, false},
    {Mark::kDotBelow, MarkSide::kBelow, false, false},
    {Mark::kCommaBelow, MarkSide::kBelow, false, false},
    {Mark::kCedilla, MarkSide::kBelow, true, false},
    {Mark::kOgonek, MarkSide::kBelow, true, true},
};

inline constexpr int kMaxMarkRows = 3;

struct MarkShape {
  Mark mark;
  std::string_view rows[kMaxMarkRows];  // rows of equal width; unused rows empty
};

// Each mark's shapes in the order they are tried: the clearest first, then narrower and
// lower ones for narrow letters and for capitals, which leave two rows free above.
inline constexpr MarkShape kMarkShapes[] = {
    {Mark::kGrave, {"10", "01"}},
    {Mark::kGrave, {"10"}},
    {Mark::kGrave, {"1"}},
    {Mark::kAcute, {"01", "10"}},
    {Mark::kAcute, {"01"}},
    {Mark::kAcute, {"1"}},
    {Mark::kCircumflex, {"010", "101"}},
    {Mark::kCircumflex, {"11"}},
    {Mark::kCircumflex, {"1"}},
    {Mark::kTilde, {"011", "110"}},
    {Mark::kTilde, {"11"}},
    {Mark::kTilde, {"1"}},
    {Mark::kMacron, {"111"}},
    {Mark::kMacron, {"11"}},
    {Mark::kMacron, {"1"}},
    {Mark::kBreve, {"1001", "0110"}},
    {Mark::kBreve, {"101", "111"}},
    {Mark::kBreve, {"11"}},
    {Mark::kBreve, {"1"}},
    {Mark::kDotAbove, {"1"}},
    {Mark::kDiaeresis, {"101"}},
    {Mark::kDiaeresis, {"11"}},
    {Mark::kDiaeresis, {"1"}},
    {Mark::kRing, {"010", "101", "010"}},
    {Mark::kRing, {"11", "11"}},
    {Mark::kRing, {"1"}},
    {Mark::kDoubleAcute, {"0101", "1010"}},
    {Mark::kDoubleAcute, {"101", "101"}},
    {Mark::kDoubleAcute, {"11"}},
    {Mark::kDoubleAcute, {"1"}},
    {Mark::kCaron, {"101", "010"}},
    {Mark::kCaron, {"11"}},
    {Mark::kCaron, {"1"}},
    {Mark::kDoubleGrave, {"1010", "0101"}},
    {Mark::kDoubleGrave, {"101", "101"}},
    {Mark::kDoubleGrave, {"11"}},
    {Mark::kDoubleGrave, {"1"}},
    {Mark::kDotBelow, {"1"}},
    {Mark::kCommaBelow, {"01", "10"}},
    {Mark::kCommaBelow, {"1"}},
    {Mark::kCedilla, {"010", "110"}},
    {Mark::kCedilla, {"01", "11"}},
    {Mark::kCedilla, {"1"}},
    {Mark::kOgonek, {"10", "01"}},
    {Mark::kOgonek, {"1"}},
};

}  // namespace font
