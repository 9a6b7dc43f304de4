/*
 * Checks ReadBitmapIntoSlot, which reads a 24-bit BMP file into one of worldState's texture slots
 * as top-row-first RGB with three channels and reports whether it succeeded. The fixture makes a
 * fresh slot table before each test. A helper seeds slot 42 with its own one-pixel picture, so a
 * test can tell a refusal that keeps the slot from a read that changes its size or pixels. Files
 * are built with bmp_fixture's BitmapBytes and HeaderBytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "launcher_fixture.h"
#include "world/asset_bitmaps.h"
#include "world/world_state.h"

namespace {

using bmp_fixture::BitmapBytes;
using bmp_fixture::FixtureColour;
using bmp_fixture::Header;
using bmp_fixture::WriteFile;

constexpr int kSlot = 42;

class BitmapReaderTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    worldState.textureSlots = std::make_unique<TextureSlot[]>(textureSlotCount);
  }

  TextureSlot& Slot() { return worldState.textureSlots[kSlot]; }

  // Gives the slot a 1 × 1 picture of its own, so that a refusal can be seen to keep it.
  void FillSlotWithPrevious() {
    Slot().pixels = std::make_unique<std::uint8_t[]>(3);
    Slot().pixels[0] = 77;
    Slot().width = 1;
    Slot().height = 1;
    Slot().channels = 3;
  }

  // Every pixel of the slot equals the fixture colour at its place.
  void ExpectFixturePixels(int width, int height) {
    ASSERT_NE(Slot().pixels, nullptr);
    EXPECT_EQ(Slot().width, width);
    EXPECT_EQ(Slot().height, height);
    EXPECT_EQ(Slot().channels, 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Slot pixels are packed rows of width × 3 bytes, top row first: (1, 1) in a 4-wide
        // picture starts at byte (1 × 4 + 1) × 3 = 15.
        const std::uint8_t* p = &Slot().pixels[(y * width + x) * 3];
        const bmp_fixture::Rgb want = FixtureColour(x, y);
        EXPECT_EQ(p[0], want.red) << x << "," << y;
        EXPECT_EQ(p[1], want.green) << x << "," << y;
        EXPECT_EQ(p[2], want.blue) << x << "," << y;
      }
    }
  }
};

TEST_F(BitmapReaderTest, FourByTwoTurnsBlueGreenRedIntoRedGreenBlueBottomRowFirst) {
  WriteFile("a.bmp", BitmapBytes({}));
  ASSERT_TRUE(ReadBitmapIntoSlot("a.bmp", kSlot));
  // The slot holds red, green, blue with the top row first, so the first 12 bytes are row 0 and
  // the last 12 are row 1.
  const std::uint8_t expected[24] = {200, 100, 0,  201, 100, 1,  202, 100, 2,  203, 100, 3,
                                     200, 101, 10, 201, 101, 11, 202, 101, 12, 203, 101, 13};
  ASSERT_NE(Slot().pixels, nullptr);
  EXPECT_EQ(std::memcmp(Slot().pixels.get(), expected, sizeof expected), 0);
  EXPECT_EQ(Slot().width, 4);
  EXPECT_EQ(Slot().height, 2);
  EXPECT_EQ(Slot().channels, 3);
}

TEST_F(BitmapReaderTest, PaddedRowsAndLargerInfoHeadersLoadUpright) {
  struct Case {
    Header header;
    const char* what;
  };
  // Rows are padded to a multiple of 4 bytes: 3 pixels × 3 bytes = 9 becomes 12, and 5 × 3 = 15
  // becomes 16.
  const Case cases[] = {
      {{.width = 3, .height = 2}, "3 wide: rows of 12 bytes, 3 of them padding"},
      {{.width = 5, .height = 3}, "5 wide: rows of 16 bytes"},
      {{.width = 2, .height = 2, .infoHeaderBytes = 108}, "108-byte info header"},
      {{.width = 3, .height = 2, .infoHeaderBytes = 124}, "124-byte info header, padded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("p.bmp", BitmapBytes(c.header));
    ASSERT_TRUE(ReadBitmapIntoSlot("p.bmp", kSlot));
    ExpectFixturePixels(c.header.width, c.header.height);
  }
}

TEST_F(BitmapReaderTest, LastRowWithoutItsPaddingStillLoads) {
  std::vector<std::uint8_t> bytes = BitmapBytes({.width = 3, .height = 2});
  // Removes the 3 padding bytes that end the last stored row (9 pixel bytes padded to 12), so
  // every pixel byte is still there.
  bytes.resize(bytes.size() - 3);
  WriteFile("short_pad.bmp", bytes);
  ASSERT_TRUE(ReadBitmapIntoSlot("short_pad.bmp", kSlot));
  ExpectFixturePixels(3, 2);
}

TEST_F(BitmapReaderTest, RefusedFilesLeaveTheSlotAsItWas) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* what;
  };
  std::vector<std::uint8_t> tooShort = BitmapBytes({});
  // One byte short of the 54-byte header (14-byte file header plus 40-byte info header) that a
  // default fixture file begins with.
  tooShort.resize(53);
  // For the sizes: 40000² × 3 = 4.8e9 is over 2³², 30000² × 3 = 2.7e9 is over the int32 maximum of
  // about 2.1e9, and 20000² × 3 = 1.2e9 fits both but is still refused.
  const Case cases[] = {
      {BitmapBytes({.bitsPerPixel = 32}), "32 bits per pixel"},
      {BitmapBytes({.bitsPerPixel = 8}), "8 bits per pixel"},
      {BitmapBytes({.signature = {'X', 'M'}}), "signature XM"},
      {BitmapBytes({.signature = {'B', 'A'}}), "signature BA"},
      {tooShort, "53 bytes"},
      {{}, "empty file"},
      {bmp_fixture::HeaderBytes({.width = -4}), "negative width"},
      {bmp_fixture::HeaderBytes({.height = -2}), "top-down (negative height)"},
      {bmp_fixture::HeaderBytes({.width = 40000, .height = 40000}), "w*h*3 beyond 32 bits"},
      {bmp_fixture::HeaderBytes({.width = 30000, .height = 30000}), "w*h*3 beyond int32"},
      {bmp_fixture::HeaderBytes({.width = 0x7fffffff, .height = 0x7fffffff}), "largest size"},
      {bmp_fixture::HeaderBytes({.width = 20000, .height = 20000}), "more than any asset file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillSlotWithPrevious();
    // Kept to show that a refusal neither frees nor replaces the slot's buffer.
    const std::uint8_t* previous = Slot().pixels.get();
    WriteFile("bad.bmp", c.bytes);
    EXPECT_FALSE(ReadBitmapIntoSlot("bad.bmp", kSlot));
    EXPECT_EQ(Slot().pixels.get(), previous);
    EXPECT_EQ(Slot().pixels[0], 77);
    EXPECT_EQ(Slot().width, 1);
    EXPECT_EQ(Slot().height, 1);
  }
}

// A header of zero width or height describes a picture of no pixels: the slot takes its size
// and gives up its old pixels, and the file counts as read.
TEST_F(BitmapReaderTest, ZeroWidthOrHeightGivesASizeWithoutPixels) {
  const struct {
    Header header;
    const char* what;
  } cases[] = {
      {{.width = 0, .height = 5}, "zero width"},
      {{.width = 4, .height = 0}, "zero height"},
      {{.width = 0, .height = 0}, "both zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FillSlotWithPrevious();
    WriteFile("empty.bmp", bmp_fixture::HeaderBytes(c.header));
    EXPECT_TRUE(ReadBitmapIntoSlot("empty.bmp", kSlot));
    // Unlike a refusal, the old pixels are released and the header's size is taken, with three
    // channels.
    EXPECT_EQ(Slot().pixels, nullptr);
    EXPECT_EQ(Slot().width, c.header.width);
    EXPECT_EQ(Slot().height, c.header.height);
    EXPECT_EQ(Slot().channels, 3);
  }
}

TEST_F(BitmapReaderTest, MissingFileOrFolderIsRefusedAndNothingIsCreated) {
  std::filesystem::create_directory("bmp_unit");
  std::filesystem::create_directory("folder.bmp");
  // An empty folder that exists, a folder that does not exist, and a path that names a directory
  // instead of a file.
  for (const char* path : {"./bmp_unit/unit_dog.bmp", "./bmp_none/x.bmp", "folder.bmp"}) {
    SCOPED_TRACE(path);
    FillSlotWithPrevious();
    EXPECT_FALSE(ReadBitmapIntoSlot(path, kSlot));
    EXPECT_EQ(Slot().pixels[0], 77);
  }
  // A failed open must create neither the missing file nor the missing folder.
  EXPECT_TRUE(std::filesystem::is_empty("bmp_unit"));
  EXPECT_FALSE(std::filesystem::exists("bmp_none"));
}

TEST_F(BitmapReaderTest, TruncatedPixelsLeaveTheHeaderSizeAndNoPixels) {
  // Here the header passes and the pixels run short, so unlike the refused files the slot is
  // changed before the read fails.
  for (std::size_t keep : {std::size_t{0}, std::size_t{10}, std::size_t{23}}) {
    SCOPED_TRACE(keep);
    std::vector<std::uint8_t> bytes = BitmapBytes({});
    // A default 4 × 2 file is 54 header bytes plus two unpadded 12-byte rows; keeping 0, 10 or 23
    // of those 24 bytes leaves the pixels incomplete.
    bytes.resize(54 + keep);
    WriteFile("cut.bmp", bytes);
    FillSlotWithPrevious();
    EXPECT_FALSE(ReadBitmapIntoSlot("cut.bmp", kSlot));
    EXPECT_EQ(Slot().pixels, nullptr);  // the previous picture is released, none replaces it
    EXPECT_EQ(Slot().width, 4);
    EXPECT_EQ(Slot().height, 2);
    EXPECT_EQ(Slot().channels, 3);
  }
}

TEST_F(BitmapReaderTest, PixelOffsetOutsideTheFileFallsBackToByte54) {
  std::vector<std::uint8_t> bytes = BitmapBytes({});
  // Byte 10 of a BMP file holds the offset of the pixel data. 5000 lies past this file's end, so
  // the reader starts the pixels at byte 54, right after the default header.
  bmp_fixture::PutLittleEndian32(bytes, 10, 5000);
  WriteFile("far.bmp", bytes);
  ASSERT_TRUE(ReadBitmapIntoSlot("far.bmp", kSlot));
  ExpectFixturePixels(4, 2);
}

TEST_F(BitmapReaderTest, ReadOnlyFileInReadOnlyFolderLoads) {
  WriteFile("ro/a.bmp", BitmapBytes({}));
  using std::filesystem::perms;
  std::filesystem::permissions("ro/a.bmp", perms::owner_read);
  // File and folder allow reading only, so any write or create there would fail.
  std::filesystem::permissions("ro", perms::owner_read | perms::owner_exec);
  ASSERT_TRUE(ReadBitmapIntoSlot("ro/a.bmp", kSlot));
  ExpectFixturePixels(4, 2);
  std::filesystem::permissions("ro", perms::owner_all);
}

TEST_F(BitmapReaderTest, ReloadingReplacesThePictureAndBadSlotsAreRefused) {
  WriteFile("a.bmp", BitmapBytes({.width = 1, .height = 1}));
  WriteFile("b.bmp", BitmapBytes({.width = 5, .height = 3}));
  ASSERT_TRUE(ReadBitmapIntoSlot("a.bmp", kSlot));
  // The second read replaces the 1 × 1 picture with the 5 × 3 one.
  ASSERT_TRUE(ReadBitmapIntoSlot("b.bmp", kSlot));
  ExpectFixturePixels(5, 3);
  // Slot indices run from 0 to textureSlotCount − 1, and both neighbours outside that range are
  // refused.
  EXPECT_FALSE(ReadBitmapIntoSlot("a.bmp", -1));
  EXPECT_FALSE(ReadBitmapIntoSlot("a.bmp", textureSlotCount));
  // With no slot table, even a valid index is refused.
  worldState.textureSlots.reset();
  EXPECT_FALSE(ReadBitmapIntoSlot("a.bmp", kSlot));
}

}  // namespace
