// BMP files of every kind the platform's loader shows, against the same picture stored as plain
// 24-bit rows; broken run-length streams and refused kinds; cancelling a row-sampled decode.
//
// Linux only: on Windows pictures go through the platform's own loader (OLE), whose range of
// kinds is its own.
#ifndef _WIN32
#include <sys/resource.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_kinds.h"
#include "cell_reference.h"
#include "display/screen_planes.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/cell_samples.h"
#include "pictures/picture_limits.h"
#include "platform/platform.h"

namespace {

// Distinct neighbours everywhere, so that a pixel from the wrong row or column shows.
Rgb Detailed(int x, int y) {
  // The multiply and xor spread x and y into the high bits of h, and each channel takes a
  // different slice of them (from bit 27, 23 or 19), so neighbouring pixels rarely share a channel
  // value. The uint8_t casts wrap every channel to 0–255.
  const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return Rgb{std::uint8_t(x * 7 + (h >> 27)), std::uint8_t(y * 11 + (h >> 23)),
             std::uint8_t((x ^ y) * 5 + (h >> 19))};
}

// A picture of at most `colours` colours (a power of two up to 256).
TestPicture Paletted(int width, int height, int colours) {
  return MakePicture(width, height, [colours](int x, int y) {
    // k always lies in 0 … colours−1. Because 37 is odd, k·37 mod 256 differs for each k up to
    // 256, so distinct indices give distinct colours. DistinctColours therefore finds at most
    // `colours` entries, and an index of `bits` bits can name each one.
    const int k = (x * 5 + y * 3 + x * y) % colours;
    return Rgb{std::uint8_t(k * 37), std::uint8_t(255 - k * 11), std::uint8_t(k * 91)};
  });
}

// The result of one full decode. `pixels` stays empty whenever `ok` is false.
struct Decoded {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgb> pixels;  // bottom row first
};

// The store holds 4 bytes a pixel. Only the first three are kept, as red, green and blue, and the
// fourth is dropped. The loop runs no times when the decode fails.
Decoded DecodeFull(const std::filesystem::path& path) {
  platform::PixelStore store;
  Decoded d;
  d.ok = platform::DecodePictureFile(path.string().c_str(), kMaxPicturePixels, store, d.width,
                                     d.height);
  // width × height is computed in size_t, so a large picture does not wrap in 32 bits.
  for (std::size_t i = 0; d.ok && i < std::size_t{d.width} * d.height; ++i) {
    const std::uint8_t* p = store.data() + i * 4;
    d.pixels.push_back({p[0], p[1], p[2]});
  }
  return d;
}

// The picture's pixels bottom row first, as a decode gives them.
std::vector<Rgb> BottomUp(const TestPicture& picture) {
  std::vector<Rgb> pixels;
  // Runs y from the last row up, so the vector matches the order of Decoded::pixels.
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) pixels.push_back(picture.At(x, y));
  }
  return pixels;
}

// A copy of both screen planes after one draw. The defaulted == compares the drawn bytes and the
// element ids together.
struct Planes {
  std::vector<std::uint8_t> pixels;
  std::vector<ElementId> ids;
  bool operator==(const Planes&) const = default;
};

Planes DrawnCell(const CellSamples& cell) {
  // Clearing first leaves only this draw on screen, so two draws compare equal only if the cells
  // themselves draw the same.
  ClearScreen();
  DrawCellSamples(cell, 3, 5, 4000 + 17);
  const std::size_t count = std::size_t(screenPlanes.width) * screenPlanes.height;
  // The draw plane takes 4 bytes a pixel and the pick plane one id a pixel. Both are copied over
  // the whole 320 × 240 screen that SetUp sizes.
  return {{screenPlanes.drawPlane.get(), screenPlanes.drawPlane.get() + count * 4},
          {screenPlanes.pickPlane.get(), screenPlanes.pickPlane.get() + count}};
}

class BmpDecodingTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // The planes must be sized before any DrawnCell, because DrawnCell copies width × height
    // pixels from them.
    ResizeScreenPlanes(320, 240);
  }

  // Each case reuses a file name, so the new bytes overwrite the previous case's file before it is
  // decoded.
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(folder_ / name, bytes);
    return folder_ / name;
  }

  // The file decodes to exactly `shown`, and its cells at 140 and 200, full and row-sampled,
  // draw the same pixels and ids as the cells of `shown` stored as plain 24-bit rows.
  void ExpectShownAs(const std::string& what, const std::filesystem::path& file,
                     const TestPicture& shown) {
    const Decoded decoded = DecodeFull(file);
    ASSERT_TRUE(decoded.ok) << what;
    EXPECT_EQ(decoded.width, static_cast<std::uint32_t>(shown.width)) << what;
    EXPECT_EQ(decoded.height, static_cast<std::uint32_t>(shown.height)) << what;
    // The picture is flipped with BottomUp to match the decode's row order. A top-down file must
    // come out the same way.
    EXPECT_TRUE(decoded.pixels == BottomUp(shown)) << what;
    // The reference is rewritten on every call, so `expected` always comes from the picture being
    // checked.
    WriteBmp(folder_ / "reference.bmp", shown, 24, false);
    const std::string reference = (folder_ / "reference.bmp").string();
    for (const int cellWidth : {140, 200}) {
      const CellSamples expected = CellFromFullDecode(reference.c_str(), cellWidth);
      const CellSamples full = CellFromFullDecode(file.string().c_str(), cellWidth);
      const CellSamples sampled = CellFromSampledRows(file.string().c_str(), cellWidth);
      EXPECT_TRUE(full == expected) << what << " in a cell of " << cellWidth;
      EXPECT_TRUE(sampled == expected) << what << " sampled in a cell of " << cellWidth;
      // Besides equal samples, the sampled cell must draw the same pixels and the same ids as the
      // reference.
      EXPECT_TRUE(DrawnCell(sampled) == DrawnCell(expected)) << what << " drawn";
    }
  }

  // Both decodes refuse the file.
  void ExpectRefused(const std::string& what, const std::filesystem::path& file) {
    EXPECT_FALSE(DecodeFull(file).ok) << what;
    for (const int cellWidth : {140, 200}) {
      // The row-sampled decode is checked at both cell widths, because it may take a different set
      // of rows at each one.
      EXPECT_FALSE(CellFromSampledRows(file.string().c_str(), cellWidth).decoded) << what;
    }
  }
};

TEST_F(BmpDecodingTest, EveryKindShowsTheSamePictureAsPlain24BitRows) {
  // At 24 bits, 37 pixels fill 111 bytes, so each row ends in one pad byte. At 1 bit, 37 bits pad
  // out to 8 bytes.
  const TestPicture detailed = MakePicture(37, 23, Detailed);  // odd width: padded rows
  const TestPicture two = Paletted(37, 23, 2);
  const TestPicture sixteen = Paletted(37, 23, 16);
  const TestPicture many = Paletted(37, 23, 256);
  const std::array<std::uint32_t, 3> none = {0, 0, 0};
  const std::array<std::uint32_t, 3> m555 = {0x7C00, 0x03E0, 0x001F};
  const std::array<std::uint32_t, 3> m565 = {0xF800, 0x07E0, 0x001F};
  // Red takes bits 4–5, green bits 1–3 and blue bit 0. This checks that the decode shifts each
  // channel down by its mask's own lowest bit.
  const std::array<std::uint32_t, 3> m231 = {0x0030, 0x000E, 0x0001};  // 2-3-1, low bits
  const std::array<std::uint32_t, 3> m888 = {0xFF0000, 0xFF00, 0xFF};
  const std::array<std::uint32_t, 3> rgbx = {0xFF, 0xFF00, 0xFF0000};  // red in the low byte
  const std::array<std::uint32_t, 3> m101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};

  // One file layout to build. The defaults give a bottom-up file with a 40-byte header, no
  // compression, no extra palette and no gap. `gap` is the number of filler bytes written between
  // the palette and the pixels.
  struct Kind {
    std::string what;
    const TestPicture* picture;
    std::uint32_t bits;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 3> masks = {0, 0, 0};
    std::uint32_t infoSize = 40;
    bool topDown = false;
    bool palette = false;  // a palette written even though the depth needs none
    std::uint32_t gap = 0;
  };
  const Kind kinds[] = {
      {"1-bit palette", &two, 1},
      {"4-bit palette", &sixteen, 4},
      {"8-bit palette", &many, 8},
      {"24-bit", &detailed, 24},
      {"16-bit without masks (5-5-5)", &detailed, 16, 0, m555},
      {"16-bit 5-5-5 masks", &detailed, 16, 3, m555},
      {"16-bit 5-6-5 masks", &detailed, 16, 3, m565},
      {"16-bit 2-3-1 masks", &detailed, 16, 3, m231},
      {"32-bit without masks", &detailed, 32, 0, m888},
      {"32-bit masks, red lowest", &detailed, 32, 3, rgbx},
      {"32-bit 10-10-10 masks", &detailed, 32, 3, m101010},
      {"top-down 24-bit", &detailed, 24, 0, none, 40, true},
      {"top-down 4-bit", &sixteen, 4, 0, none, 40, true},
      {"top-down 16-bit 5-6-5", &detailed, 16, 3, m565, 40, true},
      {"12-byte header, 24-bit", &detailed, 24, 0, none, 12},
      {"12-byte header, 8-bit", &many, 8, 0, none, 12},
      {"12-byte header, 1-bit", &two, 1, 0, none, 12},
      {"16-byte header, 8-bit", &many, 8, 0, none, 16},
      {"16-byte header, 24-bit", &detailed, 24, 0, none, 16},
      {"52-byte header, 5-6-5", &detailed, 16, 3, m565, 52},
      {"56-byte header, 32-bit masks", &detailed, 32, 3, rgbx, 56},
      {"64-byte header, 4-bit", &sixteen, 4, 0, none, 64},
      {"108-byte header, 5-6-5", &detailed, 16, 3, m565, 108},
      {"108-byte header, 24-bit", &detailed, 24, 0, none, 108},
      {"124-byte header, 10-10-10", &detailed, 32, 3, m101010, 124},
      {"124-byte header, top-down 8-bit", &many, 8, 0, none, 124, true},
      {"palette in a 24-bit file", &detailed, 24, 0, none, 40, false, true},
      {"palette in a 16-bit file", &detailed, 16, 3, m565, 40, false, true},
      {"palette in a 32-bit file", &detailed, 32, 0, m888, 124, false, true},
      {"pixels 13 bytes past the palette", &sixteen, 4, 0, none, 40, false, false, 13},
      {"pixels past a 24-bit header", &detailed, 24, 0, none, 40, false, false, 3},
  };
  for (const Kind& k : kinds) {
    BmpFields fields{.width = k.picture->width,
                     .height = k.picture->height,
                     .topDown = k.topDown,
                     .infoSize = k.infoSize,
                     .bits = k.bits,
                     .compression = k.compression,
                     .masks = k.masks,
                     .gap = k.gap};
    // A paletted kind gets exactly the picture's colours in first-seen order. The colour count is
    // declared as that length.
    if (k.bits <= 8) {
      fields.palette = DistinctColours(*k.picture);
      fields.coloursUsed = static_cast<std::uint32_t>(fields.palette.size());
    } else if (k.palette) {
      fields.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
      fields.coloursUsed = 3;
    }
    // The 12-byte header has no colour-count field, so its palette is padded to the full 2^bits
    // entries, for example 256 at 8 bits. The padding entries come after the picture's own
    // colours, so the indices do not change.
    if (k.infoSize == 12 && k.bits <= 8) fields.palette.resize(std::size_t{1} << k.bits);
    // The palette must be set first, because StoredRows looks each pixel's index up in it. For 16
    // and 32 bits, the masks place each channel in the word, including the default layouts written
    // with compression 0.
    fields.pixels = StoredRows(*k.picture, k.bits, k.topDown, fields.palette, k.masks);
    // At 16 and 32 bits a channel narrower than 8 bits loses its low bits, so the expected picture
    // is the one ThroughMasks widens back. Paletted and 24-bit files must match the picture
    // exactly.
    const TestPicture shown =
        k.bits == 16 || k.bits == 32 ? ThroughMasks(*k.picture, k.masks) : *k.picture;
    ExpectShownAs(k.what, Write("kind.bmp", BuildBmp(fields)), shown);
  }
}

TEST_F(BmpDecodingTest, PalettesOfAnyLengthNameTheirColours) {
  // Four colours plus an unused fifth entry, (250, 250, 250), give a palette longer than the
  // picture needs.
  const TestPicture five = Paletted(19, 7, 4);  // four colours, in a palette of five
  std::vector<Rgb> palette = DistinctColours(five);
  palette.push_back({250, 250, 250});
  struct Case {
    std::string what;
    std::uint32_t infoSize;
    std::uint32_t bits;
    std::size_t written;
    std::uint32_t declared;
  } cases[] = {
      {"8-bit, five entries declared", 40, 8, 5, 5},
      {"8-bit, none declared, five before the pixels", 40, 8, 5, 0},
      {"4-bit, 300 entries declared and written", 40, 4, 300, 300},
      {"8-bit, 300 entries declared and written", 124, 8, 300, 300},
      {"OS/2 1.x 8-bit with a palette of five", 12, 8, 5, 0},
  };
  for (const Case& c : cases) {
    BmpFields fields{
        .width = five.width, .height = five.height, .infoSize = c.infoSize, .bits = c.bits};
    fields.palette = palette;
    // A written count of 300 pads the palette with (1, 1, 1) entries. That is more than a 4-bit
    // index can reach, and more than the 256 an 8-bit index can.
    fields.palette.resize(c.written, Rgb{1, 1, 1});
    // A declared count of 0 leaves only the pixel offset to show where the palette ends. In every
    // case the decode must still name the four real colours.
    fields.coloursUsed = c.declared;
    fields.pixels = StoredRows(five, c.bits, false, fields.palette, {});
    ExpectShownAs(c.what, Write("palette.bmp", BuildBmp(fields)), five);
  }
}

// Run-length coded pictures, their streams written by hand. The palette: 0 black, 1 red,
// 2 green, 3 blue, 4 white, 5 grey.
const std::vector<Rgb> kRlePalette = {{0, 0, 0},   {255, 0, 0},     {0, 255, 0},
                                      {0, 0, 255}, {255, 255, 255}, {128, 128, 128}};

// Compression 1 (RLE8) is written at 8 bits and anything else at 4 bits. The stream bytes become
// the pixel data as they are.
std::vector<std::uint8_t> RleFile(std::uint32_t compression, int width, int height,
                                  const std::vector<std::uint8_t>& stream, bool topDown = false) {
  BmpFields fields{.width = width,
                   .height = height,
                   .topDown = topDown,
                   .bits = compression == 1 ? 8u : 4u,
                   .compression = compression};
  fields.palette = kRlePalette;
  fields.coloursUsed = static_cast<std::uint32_t>(kRlePalette.size());
  fields.pixels = stream;
  return BuildBmp(fields);
}

// A picture given as rows of palette indices, top row first.
TestPicture FromIndices(const std::vector<std::vector<int>>& rows) {
  // The width comes from the first row, so every row must be at least that long.
  return MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                     [&](int x, int y) { return kRlePalette[rows[y][x]]; });
}

TEST_F(BmpDecodingTest, RunLengthCodedPicturesShowWithSkippedPixelsBlack) {
  struct Case {
    std::string what;
    std::uint32_t compression;
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<int>> shown;  // top row first
  } cases[] = {
      {"RLE8 runs and an absolute run with padding",
       1,
       {3, 1, 2, 2, 0, 0,        // bottom row: red red red green green
        0, 3, 4, 5, 4, 0, 2, 3,  // absolute run of three (padded), then two blue
        0, 1},
       {{4, 5, 4, 3, 3}, {1, 1, 1, 2, 2}}},
      {"RLE8 absolute run of four, no padding; end of line without end of picture",
       1,
       {0, 4, 1, 2, 3, 4, 0, 0, 4, 5, 0, 0},
       {{5, 5, 5, 5}, {1, 2, 3, 4}}},
      {"RLE8 delta, early end of line and early end of picture",
       1,
       {1, 1, 0, 2, 2, 1, 2, 3, 0, 0,  // row 0: red, then up one row and right 2: blue blue
        1, 4, 0, 1},                   // row 2: white, then the rest is black
       {{0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {0, 0, 0, 3, 3}, {1, 0, 0, 0, 0}}},
      {"RLE8 end of picture at once", 1, {0, 1}, {{0, 0, 0}, {0, 0, 0}}},
      {"RLE8 delta to the end of a row",
       1,
       {2, 5, 0, 2, 1, 0, 0, 0, 1, 4, 0, 1},
       {{4, 0, 0}, {5, 5, 0}}},
      {"RLE4 runs alternate the byte's two indices",
       2,
       {5, 0x12, 0, 0,            // 1 2 1 2 1
        4, 0x34, 1, 0x55, 0, 1},  // 3 4 3 4 5
       {{3, 4, 3, 4, 5}, {1, 2, 1, 2, 1}}},
      {"RLE4 absolute runs, odd and even, padded to words",
       2,
       {0, 3, 0x12, 0x30, 2, 0x44, 0, 0,   // absolute 1 2 3 (two bytes), then 4 4
        0, 5, 0x54, 0x32, 0x10, 0, 0, 1},  // absolute 5 4 3 2 1 (three bytes and a pad)
       {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 4}}},
      {"RLE4 delta and early ends",
       2,
       {1, 0x30, 0, 2, 1, 1, 2, 0x11, 0, 1},
       {{0, 0, 0, 0}, {0, 0, 1, 1}, {3, 0, 0, 0}}},
  };
  // Skipped pixels are expected as index 0, which is black in kRlePalette, so a skip and a written
  // index 0 look the same. Each file is also checked against a plain 24-bit copy at both cell
  // widths.
  for (const Case& c : cases) {
    const TestPicture shown = FromIndices(c.shown);
    const auto bytes = RleFile(c.compression, shown.width, shown.height, c.stream);
    ExpectShownAs(c.what, Write("rle.bmp", bytes), shown);
  }
}

TEST_F(BmpDecodingTest, BrokenRunLengthStreamsAreRefusedByBothDecodes) {
  struct Case {
    std::string what;
    std::uint32_t compression;
    int width, height;
    std::vector<std::uint8_t> stream;
  } cases[] = {
      {"a run past the row's end", 1, 4, 2, {5, 1, 0, 1}},
      {"a run that fills the row, then one more pixel", 1, 4, 2, {4, 1, 1, 2, 0, 1}},
      {"an absolute run past the row's end", 1, 4, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1}},
      {"an RLE4 run past the row's end", 2, 4, 1, {5, 0x11, 0, 1}},
      {"a run past the last row", 1, 3, 1, {3, 1, 0, 0, 1, 2, 0, 1}},
      {"a delta out of the picture's right side", 1, 4, 2, {0, 2, 5, 0, 0, 1}},
      {"a delta above the picture", 1, 4, 2, {0, 2, 0, 2, 0, 1}},
      {"a delta cut short", 1, 4, 2, {0, 2, 1}},
      {"a stream cut in the middle of a run", 1, 4, 2, {4, 1, 0, 0, 4}},
      {"a stream cut in the middle of an absolute run", 1, 8, 2, {0, 6, 1, 2, 3}},
      {"a stream that ends before its last row", 1, 2, 2, {2, 1, 0, 0}},
      {"an empty stream", 1, 2, 2, {}},
      // Without the pad the end of picture is read as part of the run: the stream is cut.
      {"an absolute run whose odd padding byte is missing, then the end",
       1,
       4,
       1,
       {0, 3, 1, 2, 3, 0, 1}},
      // The pad taken from the next code leaves a run of 0xA0 pixels.
      {"an absolute run whose odd padding byte is missing, mid-stream",
       1,
       4,
       2,
       {0, 3, 1, 2, 3, 2, 0xA0, 0, 1}},
      {"an RLE4 absolute run whose padding byte is missing", 2, 8, 1, {0, 5, 0x12, 0x34, 0x50}},
      {"an index beyond the palette in a run", 1, 4, 1, {2, 9, 0, 1}},
      {"an index beyond the palette in an absolute run", 1, 4, 1, {0, 3, 1, 7, 1, 0, 0, 1}},
      {"an RLE4 index beyond the palette", 2, 4, 1, {2, 0x19, 0, 1}},
  };
  // Each broken stream must fail both the full decode and the row-sampled decode, not show a
  // partial picture. Compare "a stream that ends before its last row" with the accepted end of
  // line after the last row, and "an empty stream" with an immediate end of picture.
  for (const Case& c : cases) {
    ExpectRefused(c.what, Write("broken.bmp", RleFile(c.compression, c.width, c.height, c.stream)));
  }
  // The same streams' sound neighbours show, so the refusals above are the flaw's.
  ExpectShownAs("a run that fills the row exactly", Write("ok.bmp", RleFile(1, 4, 1, {4, 1, 0, 1})),
                FromIndices({{1, 1, 1, 1}}));
  // Adding the zero pad byte to the same absolute run of three makes it decode. The pixel it
  // leaves unwritten shows as index 0.
  ExpectShownAs("an absolute run with its pad",
                Write("ok.bmp", RleFile(1, 4, 1, {0, 3, 1, 2, 3, 0, 0, 1})),
                FromIndices({{1, 2, 3, 0}}));
  // Coded rows run from the bottom up; a top-down coded picture does not exist.
  ExpectRefused("a top-down coded picture",
                Write("topdown.bmp", RleFile(1, 2, 2, {2, 1, 0, 0, 2, 2, 0, 1}, true)));
}

TEST_F(BmpDecodingTest, KindsOutsideTheFormatAreRefusedByBothDecodes) {
  const TestPicture picture = MakePicture(6, 4, Detailed);
  // Any field the case leaves unset keeps its BmpFields default. When a case gives no pixels, it
  // gets 6 × 4 plain 24-bit rows.
  const auto plain = [&](BmpFields fields) {
    fields.width = picture.width;
    fields.height = picture.height;
    if (fields.pixels.empty()) fields.pixels = StoredRows(picture, 24, false, {}, {});
    return fields;
  };
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, JpegKind::baseline444);
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  std::vector<std::uint8_t> cut = BuildBmp(plain({}));
  // Dropping the file's last byte leaves the top stored row one byte short.
  cut.resize(cut.size() - 1);
  std::vector<std::uint8_t> pastEnd = BuildBmp(plain({}));
  // Byte 10 is the low byte of the pixel offset that BuildBmp writes. Adding one shifts the rows a
  // byte later, so the last row runs one byte past the end of the file.
  pastEnd[10] = static_cast<std::uint8_t>(pastEnd[10] + 1);  // the pixels start a byte later
  std::vector<std::uint8_t> notBmp = BuildBmp(plain({}));
  notBmp[1] = 'A';
  const std::vector<Rgb> two = {{0, 0, 0}, {255, 255, 255}};
  const TestPicture shortPalette = Paletted(6, 4, 4);
  // Width and height come from `plain`. The 8-bit rows use indices into the four distinct colours.
  BmpFields beyond{.bits = 8};
  beyond.palette = DistinctColours(shortPalette);
  beyond.coloursUsed = 4;
  beyond.pixels = StoredRows(shortPalette, 8, false, beyond.palette, {});
  // Each 6-pixel row at 8 bits takes 8 bytes, and the top row is stored last. So size − 3 is x = 5
  // of the top row, and index 4 lies past the four declared colours.
  beyond.pixels[beyond.pixels.size() - 3] = 4;  // in the top row, the fifth colour of four
  const struct {
    std::string what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a JPEG inside a BMP", BuildBmp(plain({.compression = 4, .pixels = jpeg}))},
      {"a PNG inside a BMP", BuildBmp(plain({.compression = 5, .pixels = png}))},
      {"OS/2 Huffman coding",
       BuildBmp(plain({.infoSize = 64, .bits = 1, .compression = 3, .palette = two}))},
      {"OS/2 RLE24", BuildBmp(plain({.infoSize = 64, .compression = 4}))},
      {"masks at 24 bits", BuildBmp(plain({.compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}}))},
      {"a mask with a gap",
       BuildBmp(plain({.bits = 16, .compression = 3, .masks = {0xF000, 0x0A00, 0x1F}}))},
      {"overlapping masks",
       BuildBmp(plain({.bits = 16, .compression = 3, .masks = {0xF800, 0x0FE0, 0x1F}}))},
      {"an empty mask",
       BuildBmp(plain({.bits = 32, .compression = 3, .masks = {0xFF, 0, 0xFF00}}))},
      {"a mask beyond 16 bits",
       BuildBmp(plain({.bits = 16, .compression = 3, .masks = {0x1F0000, 0x07E0, 0x1F}}))},
      {"2 bits a pixel", BuildBmp(plain({.bits = 2}))},
      {"two planes", BuildBmp(plain({.planes = 2}))},
      {"a 20-byte header", BuildBmp(plain({.infoSize = 20}))},
      {"RLE8 at 4 bits", BuildBmp(plain({.bits = 4, .compression = 1, .palette = two}))},
      {"a pixel array cut short", cut},
      {"pixels that start too late to fit", pastEnd},
      {"not a BMP", notBmp},
      {"a header and nothing else", {'B', 'M', 0, 0, 0, 0}},
      {"an index beyond a short palette", BuildBmp(plain(beyond))},
      {"no width", BuildBmp({.width = 0, .height = 4, .pixels = {0, 0, 0, 0}})},
  };
  // Every case goes to both decodes under the same file name, each write replacing the last.
  for (const auto& c : cases) ExpectRefused(c.what, Write("refused.bmp", c.bytes));
}

// Asks for every row, and cancels once it has been given `rowsBeforeCancel` of them.
class CancellingSink final : public platform::PictureRowSink {
 public:
  // The counter goes down once for each row taken. The sink reports cancelled once
  // `rowsBeforeCancel` rows have arrived.
  explicit CancellingSink(int rowsBeforeCancel) : left_(rowsBeforeCancel) {}
  void WantRows(std::uint32_t, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    // Every row index 0 … height − 1 is requested. The second list is left empty.
    for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
  }
  void TakeRow(std::uint32_t, const std::uint8_t*) override {
    ++taken;
    --left_;
  }
  // The count can reach zero or below only after TakeRow, so a decode that asks before each row
  // stops after exactly `rowsBeforeCancel` of them.
  bool Cancelled() const override { return left_ <= 0; }
  // Every reservation is granted, so only cancelling stops these decodes.
  bool Reserve(std::uint64_t) override { return true; }
  int taken = 0;

 private:
  int left_;
};

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. The figure is a
  // high-water mark that never falls, so a difference shows only growth past the earlier peak.
  return usage.ru_maxrss / 1024;
}

TEST_F(BmpDecodingTest, HeadersThatClaimAHundredMillionPixelsInARowCostTheCellNotTheRow) {
  // Even at one byte a pixel, this one row would take 100 MB.
  constexpr std::int32_t kWide = 100'000'000;
  const Rgb colour{10, 20, 30};
  const auto rle8 = [&](std::vector<std::uint8_t> stream) {
    return BuildBmp({.width = kWide,
                     .height = 1,
                     .bits = 8,
                     .compression = 1,
                     .palette = {{0, 0, 0}, colour},
                     .coloursUsed = 2,
                     .pixels = stream});
  };
  const struct {
    std::string what;
    std::vector<std::uint8_t> bytes;
    // ~0u marks every sample column as coloured.
    std::uint32_t coloured;  // the sample columns from the left in the colour, the rest black
    // For the 1-bit case the held size is kWide / 8 = 12,500,000 bytes, the one stored row the
    // decode reads.
    std::uint64_t held;      // what the decode holds: a stored row it reads, else nearly nothing
  } cases[] = {
      {"RLE8 that ends at once", rle8({0, 1}), 0, 0},
      {"RLE8 with a run at the row's start", rle8({255, 1, 0, 1}), 1, 0},
      {"RLE4 with a run at the row's start",
       BuildBmp({.width = kWide,
                 .height = 1,
                 .bits = 4,
                 .compression = 2,
                 .palette = {{0, 0, 0}, colour},
                 .coloursUsed = 2,
                 .pixels = {255, 0x11, 0, 1}}),
       1, 0},
      {"1 bit a pixel, 12.5 MB of stored row",
       BuildBmp({.width = kWide,
                 .height = 1,
                 .bits = 1,
                 .palette = {{0, 0, 0}, colour},
                 .pixels = std::vector<std::uint8_t>(kWide / 8, 0xFF)}),
       ~0u, kWide / 8},
  };
  for (const auto& c : cases) {
    const std::string path = Write("wide.bmp", c.bytes).string();
    const long peakBefore = PeakMegabytes();
    DecodeBudget budget;
    const std::atomic<bool> cancel{false};
    // The cap 160ull << 20 is 167,772,160 bytes, well above the 12.5 MB row. That lets the test
    // see what is actually reserved.
    const CellSamples cell = SampleCell(path.c_str(), 140, cancel, {&budget, 160ull << 20});
    EXPECT_GE(budget.Peak(), c.held) << c.what << ": everything held is reserved";
    // The reserve may go over what the row holds by less than 1 MiB. For the coded cases that
    // means almost nothing is reserved at all.
    EXPECT_LT(budget.Peak(), c.held + (1u << 20)) << c.what;
    // The process peak may not grow by 50 MB. That is half of what one row would take at a single
    // byte a pixel.
    EXPECT_LT(PeakMegabytes() - peakBefore, 50) << c.what;
    ASSERT_TRUE(cell.decoded) << c.what;
    EXPECT_EQ(cell.width, std::uint32_t{kWide});
    ASSERT_EQ(cell.rgb.size(), std::size_t{cell.columns} * cell.rows * 3);
    // The run of 255 pixels covers only a tiny start of the 100-million-pixel row, so the test
    // expects it to colour just the first sample column.
    for (std::uint32_t i = 0; i < cell.columns * cell.rows; ++i) {
      const Rgb expected = i % cell.columns < c.coloured ? colour : Rgb{0, 0, 0};
      ASSERT_EQ((Rgb{cell.rgb[i * 3], cell.rgb[i * 3 + 1], cell.rgb[i * 3 + 2]}), expected)
          << c.what << ", sample " << i;
    }
  }
}

TEST_F(BmpDecodingTest, RowSampledDecodesStopBetweenRowsAndHoldOneRow) {
  const TestPicture picture = Paletted(50, 40, 16);
  BmpFields plain{.width = 50, .height = 40, .bits = 8};
  plain.palette = DistinctColours(picture);
  // With every index named, the plain case can read rows one by one without checking indices.
  plain.palette.resize(256);  // a full palette: no index can be beyond it
  plain.pixels = StoredRows(picture, 8, false, plain.palette, {});
  BmpFields shortPalette = plain;
  // With only 16 entries, an index beyond the palette becomes possible, so the decode has to check
  // the rows, reading them in order.
  shortPalette.palette.resize(16);
  std::vector<std::uint8_t> stream;
  // Each of the 40 rows is a run of 50 pixels of index 1 followed by an end of line. There is no
  // end of picture, which the decode accepts after the last row.
  for (int y = 0; y < 40; ++y) stream.insert(stream.end(), {50, 1, 0, 0});
  const struct {
    std::string what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"rows read one by one", BuildBmp(plain)},
      {"rows read in order to check a short palette", BuildBmp(shortPalette)},
      {"a coded stream", RleFile(1, 50, 40, stream)},
  };
  for (const auto& c : cases) {
    const std::string path = Write("cancel.bmp", c.bytes).string();
    // After the third row the sink reports cancelled. The test expects exactly 3 rows taken and a
    // failed result.
    CancellingSink sink(3);
    EXPECT_EQ(platform::DecodePictureRows(path.c_str(), kMaxPicturePixels, sink),
              platform::DecodeResult::failed)
        << c.what << ": a cancelled decode says nothing about the file";
    EXPECT_EQ(sink.taken, 3) << c.what;
    // 1000 is more than the 40 rows, so this sink never cancels and the decode must deliver every
    // row.
    CancellingSink never(1000);
    EXPECT_EQ(platform::DecodePictureRows(path.c_str(), kMaxPicturePixels, never),
              platform::DecodeResult::ok)
        << c.what;
    EXPECT_EQ(never.taken, 40) << c.what;
  }
  // 10000 × 10000 pixels coded in a few bytes: every row is decoded, the picture never held.
  const std::string huge = Write("huge.bmp", RleFile(1, 10000, 10000, {0, 1})).string();
  // Taken just before the decode, so the difference counts only what this decode adds.
  const long peakBefore = PeakMegabytes();
  // 20000 is more than the 10000 rows, so the sink never cancels.
  CancellingSink all(20000);
  EXPECT_EQ(platform::DecodePictureRows(huge.c_str(), kMaxPicturePixels, all),
            platform::DecodeResult::ok);
  EXPECT_EQ(all.taken, 10000);
  // Held whole at even one byte a pixel, the picture would take 100 MB, twice the growth allowed.
  EXPECT_LT(PeakMegabytes() - peakBefore, 50);
}

}  // namespace
#endif
