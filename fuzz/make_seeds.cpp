// make_seeds.cpp — writes the seed corpus of every fuzz target: small valid files of each
// kind, built by the same fixture writers as the unit tests.
//
// Usage: tundralux_fuzz_seeds <folder>; makes <folder>/<target>/ for each target.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "bmp_kinds.h"
#include "cell_file_key.h"
#include "picture_files.h"
#include "pictures/cell_entry.h"

namespace {

namespace fs = std::filesystem;

TestPicture Gradient(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    // The channels wrap through the uint8_t cast, so wide pictures repeat colours: at x = 16, red
    // is 640, which stores as 128.
    return Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 30), 7};
  });
}

// At most four colours, so that the 1- and 4-bit palettes hold them.
TestPicture Checks(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    // Only white and black, alternating like a checkerboard.
    return (x + y) % 2 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
}

void WriteJpegSeeds(const fs::path& folder) {
  const JpegKind kinds[] = {JpegKind::baseline444, JpegKind::baseline420, JpegKind::progressive,
                            JpegKind::greyscale};
  // n numbers the files across all kinds: four kinds times two sizes give seed0.jpg to seed7.jpg.
  int n = 0;
  for (const JpegKind kind : kinds) {
    WriteJpeg(folder / ("seed" + std::to_string(n++) + ".jpg"), Gradient(3, 5), kind);
    // Neither 17 nor 9 is a multiple of 8, so the encoded blocks overhang the picture on both
    // axes.
    WriteJpeg(folder / ("seed" + std::to_string(n++) + ".jpg"), Gradient(17, 9), kind);
  }
  WriteJpeg(folder / "one_pixel.jpg", Gradient(1, 1), JpegKind::baseline420);
  // Four channels with Adobe's marker, plain CMYK and YCCK.
  std::vector<std::uint8_t> ink;
  // 9 × 5 = 45 pixels of four bytes each, 180 bytes; no channel passes 255 (largest: 44 × 5 = 220,
  // 44 × 3 + 100 = 232).
  for (int i = 0; i < 9 * 5; ++i) {
    ink.insert(ink.end(),
               {static_cast<std::uint8_t>(i * 5), 200, static_cast<std::uint8_t>(255 - i),
                static_cast<std::uint8_t>(i * 3 + 100)});
  }
  WriteBytes(folder / "cmyk.jpg", EncodeCmykJpeg(9, 5, ink, false));
  // The same ink as the CMYK seed; only the final flag differs.
  WriteBytes(folder / "ycck.jpg", EncodeCmykJpeg(9, 5, ink, true));
}

// Hand-written RLE streams over a palette of four: runs, absolute runs with and without a
// pad, end of line, delta and end of picture.
void WriteRleSeeds(const fs::path& folder) {
  const std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const struct {
    const char* name;
    std::uint32_t compression;
    std::vector<std::uint8_t> stream;
  } streams[] = {
      {"rle8.bmp", 1, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1,
                       1, 2, 2, 0, 0, 0, 4, 1, 2, 3, 1, 0, 1}},
      {"rle4.bmp", 2, {3, 0x12, 0, 4, 0x32, 0x10, 0,    0,    0,    2, 2, 1,
                       1, 0x33, 0, 0, 0,    5,    0x12, 0x31, 0x20, 0, 0, 1}},
  };
  for (const auto& s : streams) {
    // Compression 1 pairs with 8 bits and 2 with 4 bits, so each stream is stored at its own
    // depth.
    BmpFields fields{.width = 5,
                     .height = 4,
                     .bits = s.compression == 1 ? 8u : 4u,
                     .compression = s.compression};
    fields.palette = palette;
    // Matches the four palette entries above.
    fields.coloursUsed = 4;
    // The stream is stored as given, not built from a picture.
    fields.pixels = s.stream;
    WriteBytes(folder / s.name, BuildBmp(fields));
  }
}

// Channels placed by masks at 16 and 32 bits, in the headers that carry them.
void WriteMaskSeeds(const fs::path& folder) {
  const TestPicture picture = Gradient(5, 3);
  const struct {
    const char* name;
    std::uint32_t infoSize, bits;
    std::array<std::uint32_t, 3> masks;
  } kinds[] = {
      {"masks565.bmp", 40, 16, {0xF800, 0x07E0, 0x001F}},
      {"masks231.bmp", 52, 16, {0x0030, 0x000E, 0x0001}},
      {"masks101010.bmp", 124, 32, {0x3FF00000, 0x000FFC00, 0x000003FF}},
      {"masks_rgbx.bmp", 108, 32, {0xFF, 0xFF00, 0xFF0000}},
  };
  for (const auto& k : kinds) {
    // Compression 3 is the BMP bit-field mode, where the three masks place red, green and blue.
    BmpFields fields{.width = 5,
                     .height = 3,
                     .infoSize = k.infoSize,
                     .bits = k.bits,
                     .compression = 3,
                     .masks = k.masks};
    fields.pixels = StoredRows(picture, k.bits, false, {}, k.masks);
    WriteBytes(folder / k.name, BuildBmp(fields));
  }
  // The OS/2 headers: 12 bytes with 3-byte palette entries, 64 bytes with four.
  BmpFields core{.width = 5, .height = 3, .infoSize = 12, .bits = 4};
  // Two entries suffice because Checks gives only white and black.
  core.palette = {{255, 255, 255}, {0, 0, 0}};
  core.pixels = StoredRows(Checks(5, 3), 4, false, core.palette, {});
  WriteBytes(folder / "os2_core.bmp", BuildBmp(core));
  // A copy keeps size, depth and palette; only the header size changes and the rows are rebuilt
  // with the copy's palette.
  BmpFields os2 = core;
  os2.infoSize = 64;
  os2.pixels = StoredRows(Checks(5, 3), 4, false, os2.palette, {});
  WriteBytes(folder / "os2_64.bmp", BuildBmp(os2));
}

void WriteBmpSeeds(const fs::path& folder) {
  int n = 0;
  // Five depths times two row orders give seed0.bmp to seed9.bmp; Checks' two colours fit even the
  // 1-bit palette.
  for (const int bits : {1, 4, 8, 24, 32}) {
    for (const bool topDown : {false, true}) {
      WriteBmp(folder / ("seed" + std::to_string(n++) + ".bmp"), Checks(5, 3), bits, topDown);
    }
  }
  // A 6-pixel 24-bit row is 18 bytes, which BMP pads to 20; the gradient's many colours rule out
  // palette depths.
  WriteBmp(folder / "gradient.bmp", Gradient(6, 4), 24, false);
  WriteRleSeeds(folder);
  WriteMaskSeeds(folder);
}

void WriteAssetSeeds(const fs::path& folder) {
  int n = 0;
  // Every other header field keeps its default; only the info header size varies.
  for (const std::uint32_t infoBytes : {40u, 108u, 124u}) {
    bmp_fixture::Header header;
    header.infoHeaderBytes = infoBytes;
    bmp_fixture::WriteFile(folder / ("seed" + std::to_string(n++) + ".bmp"),
                           bmp_fixture::BitmapBytes(header));
  }
  bmp_fixture::Header odd;  // rows with padding
  odd.width = 3;
  odd.height = 3;
  bmp_fixture::WriteFile(folder / "padded.bmp", bmp_fixture::BitmapBytes(odd));
}

void WriteText(const fs::path& path, const std::string& bytes) {
  // Only the string's bytes are written, with no terminating NUL.
  WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void WriteNameSeeds(const fs::path& folder) {
  // Covers letter case, a double extension, an empty stem, a trailing dot, no dot, a 16-letter
  // extension, and names holding path separators.
  const char* names[] = {"photo.JPG", "photo.Jpeg",      "anim.gif",
                         "notes.txt", "archive.tar.bmp", ".jpg",
                         "no_dot",    "ends.",           "a.ico",
                         "b.EMF",     "c.wmf",           "x.abcdefghijklmnop",
                         "../up.bmp", "sub/dir.jpeg",    "http://host/pic.jpg"};
  int n = 0;
  // The seed files themselves have no extension: seed0 to seed14.
  for (const char* name : names) WriteText(folder / ("seed" + std::to_string(n++)), name);
}

// Pen (x, y) little-endian, colour, flags, then the text.
std::string TextInput(int x, int y, std::uint8_t flags, const std::string& text) {
  std::string bytes;
  for (const int value : {x, y}) {
    // Low byte first, as the entry reads them: 300 gives 0x2C, 0x01, 0, 0; -20 gives 0xEC, 0xFF,
    // 0xFF, 0xFF.
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  }
  // Three colour bytes and the flags byte, so every text starts after a 12-byte prefix.
  bytes += std::string{'\xFF', '\x80', '\x10', static_cast<char>(flags)};
  return bytes + text;
}

void WriteTextSeeds(const fs::path& folder) {
  std::string allCodes;
  // Every byte value except zero.
  for (int c = 1; c < 256; ++c) allCodes.push_back(static_cast<char>(c));
  const std::string inputs[] = {
      TextInput(10, 100, 0, "THUMBNAILS"),
      TextInput(300, 235, 1, "Hello, world! `{|}~"),
      TextInput(-20, 5, 0, allCodes),
      TextInput(0, 120, 0, "/home/user/" + std::string(300, 'p') + "/photos"),
      TextInput(100, 100, 0, "%s%n%d caf\xC3\xA9 \x1B[0m"),
  };
  int n = 0;
  for (const std::string& input : inputs) WriteText(folder / ("seed" + std::to_string(n++)), input);
}

// Entries of the fuzzer's key: a picture's samples, a one-row cell and a refusal. The counts
// are the walk's over the picture's size, as a reader demands.
void WriteCellEntrySeeds(const fs::path& folder) {
  const auto samplesOf = [](std::uint32_t width, std::uint32_t height) {
    CellSamples samples;
    samples.decoded = true;
    samples.width = width;
    samples.height = height;
    // Columns and rows come from the same count function and cell width the key uses, so the
    // entry's rows × columns × 3 check holds.
    const CellSampleCounts counts = CountCellSamples(width, height, fuzz::FuzzCellKey().cellWidth);
    samples.columns = counts.columns;
    samples.rows = counts.rows;
    for (std::uint32_t i = 0; i < samples.columns * samples.rows * 3; ++i) {
      // i × 37 wraps modulo 256, so the samples vary over all the bytes.
      samples.rgb.push_back(static_cast<std::uint8_t>(i * 37));
    }
    return samples;
  };
  WriteBytes(folder / "picture", EncodeCellEntry(fuzz::FuzzCellKey(), samplesOf(170, 90)));
  WriteBytes(folder / "one_row", EncodeCellEntry(fuzz::FuzzCellKey(), samplesOf(100000, 1)));
  // Default-constructed samples, the refusal seed named above.
  WriteBytes(folder / "refused", EncodeCellEntry(fuzz::FuzzCellKey(), CellSamples{}));
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted; anything else exits with status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const struct {
    const char* target;
    void (*write)(const fs::path&);
  } writers[] = {{"picture_jpeg", WriteJpegSeeds},  {"picture_bmp", WriteBmpSeeds},
                 {"asset_bitmap", WriteAssetSeeds}, {"picture_name", WriteNameSeeds},
                 {"text_drawing", WriteTextSeeds},  {"cell_entry", WriteCellEntrySeeds}};
  for (const auto& writer : writers) {
    // Also makes the root when it is missing; a failure throws and ends the program.
    fs::create_directories(root / writer.target);
    writer.write(root / writer.target);
  }
  return 0;
}
