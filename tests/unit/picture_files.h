// picture_files.h — picture fixtures the tests write for themselves, and a state to set them in.
//
// BMPs are built byte by byte (every depth, either row order); JPEGs are written by
// TurboJPEG's compressor, or in the Windows build by stb_image_write, which writes baseline
// files only (a progressive request gives a baseline file there). Pixels are given top row
// first, as a person reads the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct TestPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // top row first
  Rgb At(int x, int yFromTop) const { return pixels[yFromTop * width + x]; }
};

// A picture whose colour at (x, y from the top) is colour(x, y).
template <typename ColourOf>
TestPicture MakePicture(int width, int height, ColourOf colour) {
  TestPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(colour(x, y));
  }
  return picture;
}

// Writes an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel; for 8 bits and fewer the
// palette is the picture's distinct colours (which must fit).
void WriteBmp(const std::filesystem::path& path, const TestPicture& picture, int bits,
              bool topDown);

// Writes a BMP of 32 bits per pixel whose channels are placed by bit masks (BI_BITFIELDS):
// red in the lowest byte, then green, then blue, the opposite of the plain order.
void WriteBmpWithMasks(const std::filesystem::path& path, const TestPicture& picture);

// The Windows build writes every kind but the greyscale one as a baseline colour file.
enum class JpegKind {
  baseline444,
  baseline422,
  baseline420,
  baseline440,
  progressive,
  greyscale,
  restartIntervals,  // 4:2:0 with a restart marker every two MCU rows
  multiScan,         // 4:2:0 sequential, one scan per component: held whole like a progressive
};
void WriteJpeg(const std::filesystem::path& path, const TestPicture& picture, JpegKind kind);
std::vector<std::uint8_t> EncodeJpeg(const TestPicture& picture, JpegKind kind);

#ifndef _WIN32
// A JPEG of four channels as print workflows save them, written by libjpeg with an Adobe
// marker: CMYK as given (transform 0), or YCCK (transform 2), which libjpeg makes from the
// CMYK values and a decoder turns back into them. Values are stored as given: Adobe's files
// hold the channels inverted (255 is no ink), so (255, 255, 255, 255) is white. Pixels top row
// first, four bytes each.
std::vector<std::uint8_t> EncodeCmykJpeg(int width, int height,
                                         const std::vector<std::uint8_t>& cmyk, bool ycck);
#endif

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// Lists the browsed folder into the entry table (the platform's order, "." and ".."
// included), so that the grid's own relisting finds the same table.
void ListLikeTheLauncher();
// The entry number of a name in the table, 0 when absent.
int EntryNumber(const std::string& name);
// Makes the test's folder both the start directory and the browsed folder.
void BrowseFolder(const std::filesystem::path& folder);
// A picture buffer of the launcher's size for the loader, allocated once per process.
void GivePictureBuffer();
// The grid asked for and drawn from the browsed folder's first entry.
void DrawFirstPage();
