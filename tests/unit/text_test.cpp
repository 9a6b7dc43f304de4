#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "display/glyph_table.h"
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
  // Code 96, the controls, and every byte of a UTF-8 name outside ASCII: advance 2, no pixel.
  const char cases[] = {'`', '\x01', '\x7f', '\xc3', '\xa9', '\xff'};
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

}  // namespace
