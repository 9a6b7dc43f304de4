// A picture's kind and size read from its header alone, before any decode: what the Windows
// loader is told before it is given the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture_files.h"
#include "platform/picture_header.h"

namespace {

platform::PictureHeader HeaderOf(const std::vector<std::uint8_t>& file) {
  return platform::ReadPictureHeader(
      [&file](std::uint64_t offset, std::uint8_t* into, std::size_t size) -> std::size_t {
        if (offset >= file.size()) return 0;
        const std::size_t got = std::min<std::size_t>(size, file.size() - offset);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), got, into);
        return got;
      });
}

// A JPEG's start: SOI, an APP1 block of extra bytes, fill bytes, then a frame header.
std::vector<std::uint8_t> JpegStart(std::uint8_t frame, int width, int height, int extra) {
  std::vector<std::uint8_t> bytes;
  // Byte by byte: GCC 12 warns falsely (-Warray-bounds) on inserting lists into a vector.
  const auto put = [&bytes](int byte) { bytes.push_back(static_cast<std::uint8_t>(byte)); };
  const int length = extra + 2;
  for (const int byte : {0xFF, 0xD8, 0xFF, 0xE1, length >> 8, length & 0xFF}) put(byte);
  for (int i = 0; i < extra; ++i) put(0xAB);
  for (const int byte : {0xFF, 0xFF, 0xFF, int{frame}, 0x00, 0x11, 0x08, height >> 8, height & 0xFF,
                         width >> 8, width & 0xFF, 0x03}) {
    put(byte);
  }
  return bytes;
}

TEST(PictureHeaderTest, KindAndSizeComeFromTheFirstBytes) {
  const TestPicture picture = MakePicture(37, 21, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 11), 90};
  });
  const std::filesystem::path bmp = std::filesystem::temp_directory_path() / "header_test.bmp";
  WriteBmp(bmp, picture, 24, true);  // top row first: a negative height in the file
  const std::vector<std::uint8_t> bmpBytes = ReadBytes(bmp);
  std::filesystem::remove(bmp);
  std::vector<std::uint8_t> unknown = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};

  using platform::PictureKind;
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    PictureKind kind;
    std::uint64_t width, height;
    bool huffmanBlocks;
  } cases[] = {
      {"a BMP stored top row first", bmpBytes, PictureKind::bmp, 37, 21, false},
      {"a JPEG as the encoder writes it", EncodeJpeg(picture, JpegKind::baseline420),
       PictureKind::jpeg, 37, 21, true},
      {"a frame after 60 KB of metadata", JpegStart(0xC2, 5000, 3000, 60000), PictureKind::jpeg,
       5000, 3000, true},
      {"an arithmetic-coded frame", JpegStart(0xC9, 64, 48, 10), PictureKind::jpeg, 64, 48, false},
      {"a frame whose height comes later", JpegStart(0xC0, 64, 0, 10), PictureKind::none, 0, 0,
       false},
      {"nothing at all", {}, PictureKind::none, 0, 0, false},
      {"neither kind", unknown, PictureKind::none, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::PictureHeader header = HeaderOf(c.file);
    EXPECT_EQ(header.kind, c.kind);
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.huffmanBlocks, c.huffmanBlocks);
  }
  // A file cut inside its metadata, before the frame, tells no size.
  std::vector<std::uint8_t> cut = JpegStart(0xC0, 640, 480, 60000);
  cut.resize(30000);
  EXPECT_EQ(HeaderOf(cut).kind, PictureKind::none);
}

// A JPEG of Huffman-coded blocks cannot be smaller than one bit a block of a quarter-resolution
// component: a 10000 × 10000 picture takes at least 12 KB, a picture of one block nothing.
TEST(PictureHeaderTest, TheSmallestJpegOfASize) {
  EXPECT_EQ(platform::SmallestJpegBytes(10000, 10000), 313u * 313u / 8u);
  EXPECT_EQ(platform::SmallestJpegBytes(8, 8), 0u);
  const std::vector<std::uint8_t> real = EncodeJpeg(MakePicture(256, 256,
                                                                [](int, int) {
                                                                  return Rgb{1, 2, 3};
                                                                }),
                                                    JpegKind::baseline420);
  EXPECT_GE(real.size(), platform::SmallestJpegBytes(256, 256));
}

}  // namespace
