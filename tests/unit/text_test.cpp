#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "display/character_glyphs.h"
#include "display/glyph_table.h"
#include "display/letter_glyphs.h"
#include "display/letter_marks.h"
#include "display/text.h"
#include "launcher_fixture.h"
#include "state/launcher_state.h"

namespace {

class TextTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    ResizeScreenPlanes(480, 270);
    screenPlanes.zoom = 2;
    ClearScreen();
  }

  int LitCount() const {
    int lit = 0;
    for (int i = 0; i < screenPlanes.width * screenPlanes.height; ++i) {
      lit += screenPlanes.drawPlane[i * 4 + 3] != 0;
    }
    return lit;
  }
};

TEST_F(TextTest, ExclamationMarkLandsTwoRowsAboveItsGlyphRows) {
  FormatText("!");
  DrawText(10, 100, 255, 255, 0);
  for (int y : {100, 99, 98, 97, 95}) EXPECT_EQ(PixelAt(11, y), 0xFFFF00u) << "row " << y;
  EXPECT_EQ(LitCount(), 5);
  // The pen moves by advance + 1: a second glyph starts at column 13.
  ClearScreen();
  FormatText("!!");
  DrawText(10, 100, 255, 255, 0);
  EXPECT_EQ(PixelAt(14, 100), 0xFFFF00u);
}

TEST_F(TextTest, WidthsAreTheSumOfAdvancePlusOne) {
  const std::pair<const char*, int> cases[] = {
      {"THUMBNAILS", 43}, {"CENTER", 26}, {"", 0}, {" ", 3}, {"@", 8}};
  for (const auto& [text, width] : cases) {
    FormatText("%s", text);
    EXPECT_EQ(TextBufferWidth(), width) << '"' << text << '"';
  }
}

TEST_F(TextTest, ButtonStampsItsIdUnderEveryGlyphCellButNotBetweenGlyphs) {
  const int height = screenPlanes.height;
  DrawLabelButton("THUMBNAILS", 260, 1200000);
  int stamped = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      if (PickAt(x, y) == 0) continue;
      ++stamped;
      EXPECT_EQ(PickAt(x, y), 1200000);
      EXPECT_TRUE(y <= height - 12 && y >= height - 20) << "row " << y;
      EXPECT_TRUE(x >= 260 && x <= 301) << "column " << x;
    }
  }
  // 43 columns less the nine gaps between the ten glyphs and the one after the last, 9 rows.
  EXPECT_EQ(stamped, (43 - 10) * 9);
  EXPECT_EQ(PickAt(263, height - 12), 0);  // the gap after "T" (advance 3)
}

TEST_F(TextTest, SpaceInTheClickableFormStampsItsCellAndDrawsNothing) {
  FormatText(" ");
  DrawPickableText(50, 50, 255, 0, 0, 7);
  EXPECT_EQ(LitCount(), 0);
  for (int y = 41; y <= 49; ++y) {
    EXPECT_EQ(PickAt(50, y), 7);
    EXPECT_EQ(PickAt(51, y), 7);
    EXPECT_EQ(PickAt(52, y), 0);
  }
  EXPECT_EQ(PickAt(50, 50), 0);
  EXPECT_EQ(PickAt(50, 40), 0);
}

TEST_F(TextTest, ButtonsStampNothingWhileThePictureIsShown) {
  launcherState.pictureShown = 1;
  DrawLabelButton("CENTER", 402, 1200003);
  for (int i = 0; i < screenPlanes.width * screenPlanes.height; ++i) {
    ASSERT_EQ(screenPlanes.pickPlane[i], 0);
  }
  EXPECT_EQ(LitCount(), 0);
}

TEST_F(TextTest, CodesWithoutAGlyphDrawTheBlankGlyph) {
  // Code 96 and the controls: advance 2, no pixel.
  const char cases[] = {'`', '\x01', '\x7f'};
  for (char c : cases) {
    ClearScreen();
    TextBuffer[0] = c;
    TextBuffer[1] = '\0';
    EXPECT_EQ(TextBufferWidth(), 3) << int(static_cast<unsigned char>(c));
    DrawPickableText(20, 20, 255, 255, 255, 9);
    EXPECT_EQ(LitCount(), 0);
    EXPECT_EQ(PickAt(21, 15), 9);
    EXPECT_EQ(PickAt(22, 15), 0);
  }
}

// A character beyond the font and the Latin, Greek and Cyrillic letters, and each byte that
// starts no character, is one '?' (advance 3): as many as the characters, not the bytes.
TEST_F(TextTest, CharactersOutsideTheFontAndStrayBytesDrawOneQuestionMarkEach) {
  FormatText("?");
  DrawText(20, 20, 255, 255, 255);
  const int questionMark = LitCount();
  const struct {
    const char* text;
    int marks;
  } cases[] = {
      {"日", 1},                                 // three bytes, one character
      {"日本", 2},     {"\xF0\x9F\x98\x80", 1},  // an emoji, four bytes
      {"\xE9", 1},                               // a Latin-1 é
      {"\xC3", 1},                               // a sequence cut short
      {"\xE6\x97", 2},                           // cut short after two bytes: two stray bytes
      {"\xC0\xAF", 2},                           // an overlong '/'
      {"\xFF\x80", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ClearScreen();
    FormatText("%s", c.text);
    EXPECT_EQ(TextBufferWidth(), 4 * c.marks);
    DrawText(20, 20, 255, 255, 255);
    EXPECT_EQ(LitCount(), questionMark * c.marks);
    EXPECT_EQ(PixelAt(21 + 4 * (c.marks - 1), 20), 0xFFFFFFu);  // the last mark's top
  }
}

// Texts are cut after whole characters wherever they are cut: by the buffer, keeping a
// path's end, or to a number of characters.
TEST_F(TextTest, CutsFallAfterWholeCharacters) {
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "é";  // 400 bytes
  FormatText("x%s", accents.c_str());
  EXPECT_EQ(std::string(TextBuffer), std::string("x").append(accents, 0, 254));  // 1 + 127 × 2

  FormatTextKeepingEnd(std::string("/").append(accents).append("/ü").c_str());
  const std::string kept(TextBuffer);
  // The end that fits 252 bytes from a character's start: 124 é, '/' and ü.
  EXPECT_EQ(kept, std::string("...").append(accents, 0, 248).append("/ü"));

  const struct {
    const char* text;
    std::size_t characters;
    const char* cut;
  } cases[] = {
      {"Été_2019.jpg", 4, "Été_"}, {"Москва", 3, "Мос"},
      {"日本の写真", 2, "日本"},   {"caf\xE9\xE9s", 4, "caf\xE9"},  // a stray byte is one character
      {"abc", 10, "abc"},          {"abc", 0, ""},
  };
  for (const auto& c : cases) {
    FormatTextCut(c.text, c.characters);
    EXPECT_STREQ(TextBuffer, c.cut) << c.text;
  }
}

TEST_F(TextTest, TextRunningOffThePlaneIsClippedPixelByPixel) {
  FormatText("MMMMMMMMMM");
  DrawPickableText(screenPlanes.width - 8, 3, 0, 255, 0, 5);
  // The part inside is drawn; nothing wraps to the next row or the other edge.
  EXPECT_EQ(PixelAt(screenPlanes.width - 7, 1), 0x00FF00u);  // 'M' row 3, column 1
  for (int y = 0; y < screenPlanes.height; ++y) EXPECT_EQ(PixelAt(0, y), 0u);
  EXPECT_EQ(PickAt(screenPlanes.width - 1, 0), 5);
}

// Positions far outside the plane draw nothing and must not overflow the pen or row sums
// (found by the text fuzzer; the sanitizer build catches the overflow).
TEST_F(TextTest, TextsFarOffThePlaneDrawNothing) {
  const struct {
    int x, y;
  } positions[] = {{INT_MAX - 3, 100}, {10, INT_MIN}, {10, INT_MAX}, {INT_MIN, 100}};
  FormatText("THUMBNAILS");
  for (const auto& at : positions) {
    DrawPickableText(at.x, at.y, 255, 255, 255, 9);
    DrawText(at.x, at.y, 255, 255, 255);
  }
  EXPECT_EQ(LitCount(), 0);
  // A pen starting just left of the plane still draws the glyphs that reach into it.
  DrawText(-4, 100, 255, 255, 255);
  EXPECT_GT(LitCount(), 0);
}

TEST_F(TextTest, EmptyBufferDrawsAndStampsNothing) {
  FormatText("%s", "");
  DrawPickableText(20, 20, 255, 255, 255, 9);
  EXPECT_EQ(LitCount(), 0);
  EXPECT_EQ(PickAt(20, 15), 0);
}

TEST_F(TextTest, LongTextsAreCutToTheBufferNeverPastIt) {
  const std::string path = "/" + std::string(400, 'a') + "/deepest";
  FormatText("%s", path.c_str());
  EXPECT_EQ(std::strlen(TextBuffer), 255u);
  EXPECT_EQ(std::string(TextBuffer), path.substr(0, 255));

  FormatTextKeepingEnd(path.c_str());
  const std::string kept(TextBuffer);
  EXPECT_EQ(kept.size(), 255u);
  EXPECT_EQ(kept.substr(0, 3), "...");
  EXPECT_EQ(kept.substr(kept.size() - 8), "/deepest");

  FormatTextKeepingEnd("/short/path");
  EXPECT_STREQ(TextBuffer, "/short/path");
}

TEST(GlyphTable, TextsAreGeneratedFromTheRows) {
  const char* bang = font::GlyphFor('!');
  EXPECT_EQ(bang[0], '2');
  EXPECT_EQ(std::strlen(bang), font::kGlyphTextLength);
  EXPECT_EQ(std::string(bang + 16, 8), "01000000");  // row 2
  EXPECT_EQ(std::string(bang + 56, 8), "01000000");  // row 7
  EXPECT_EQ(font::GlyphFor('_')[1], '7');
  EXPECT_EQ(font::GlyphFor('@')[0], '7');
  EXPECT_EQ(std::string(font::GlyphFor('@') + 72, 8), "00111000");  // row 9 reached
}

// Every letter with marks keeps its base letter's advance and every pixel of it, and shows
// at least one mark; a base without a glyph (ʒ of ǯ) draws the '?' of any other character.
TEST(CharacterGlyphs, MarkedLettersKeepTheirBaseAndAddMarks) {
  const char* const questionMark = font::GlyphForCharacter(0x2603);  // a snowman
  ASSERT_EQ(questionMark, font::GlyphFor('?'));
  for (const font::MarkedLetter& letter : font::kMarkedLetters) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(letter.code));
    const char* base = font::GlyphForCharacter(letter.base);
    const char* marked = font::GlyphForCharacter(letter.code);
    if (base == questionMark) {
      EXPECT_EQ(marked, questionMark);
      continue;
    }
    ASSERT_EQ(marked[0], base[0]);
    int added = 0;
    for (int cell = 8; cell < 80; ++cell) {
      if (base[cell] != '0') {
        EXPECT_NE(marked[cell], '0') << "cell " << cell;
      }
      added += base[cell] == '0' && marked[cell] != '0';
    }
    EXPECT_GT(added, 0);
  }
  // é Å ñ ç ő č ę ż Ё Ά: each drawn on a base of its own.
  for (const unsigned code : {0xE9, 0xC5, 0xF1, 0xE7, 0x151, 0x10D, 0x119, 0x17C, 0x401, 0x386}) {
    EXPECT_NE(font::GlyphForCharacter(code), questionMark) << std::hex << code;
  }
}

// Our own letters draw as their rows say, inside their advance.
TEST(CharacterGlyphs, OwnLettersDrawTheirRows) {
  char32_t previous = 0;
  for (const font::LetterGlyph& letter : font::kLetterGlyphs) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(letter.code));
    EXPECT_GT(letter.code, previous);  // sorted, each once
    previous = letter.code;
    ASSERT_GE(letter.advance, 1);
    ASSERT_LE(letter.advance, 7);
    const char* glyph = font::GlyphForCharacter(letter.code);
    EXPECT_EQ(glyph[0] - '0', letter.advance);
    for (int row = 1; row <= 9; ++row) {
      EXPECT_EQ(letter.rows[row - 1] & (0xFF >> letter.advance), 0) << "row " << row;
      for (int column = 0; column < 8; ++column) {
        const bool set = (letter.rows[row - 1] & (0x80 >> column)) != 0;
        EXPECT_EQ(glyph[8 * row + column] != '0', set) << "row " << row;
      }
    }
  }
}

}  // namespace
