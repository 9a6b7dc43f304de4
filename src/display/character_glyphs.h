// character_glyphs.h — the glyph text every character draws.
//
// Codes 0–127 draw the font's glyphs as they stand (glyph_table.h). Beyond them: a letter
// with marks (é, Å, ç, ő, Ё, Ά …: letter_marks.h) draws its base letter's glyph with the marks
// added (mark_shapes.h), with the base's advance; the other letters of Latin-1, Latin
// Extended-A, Greek and Cyrillic have glyphs of their own (letter_glyphs.h); a no-break space
// is a space; any other character, and a byte that starts none, draws as '?' (code 63), as
// Windows shows a character its code page lacks. Every glyph is a glyph text of the font's
// form, so the text walk reads them all alike.
#pragma once

namespace font {

// Glyph text of a character (a Unicode code point).
const char* GlyphForCharacter(char32_t code);
// Glyph text of a byte that is no part of a valid UTF-8 sequence.
const char* GlyphForStrayByte();

}  // namespace font
