// What a decode reserves from the decode budget against what it really allocates, for every kind
// of file: the reservation is made once the header is read, before the decode allocates, and
// must cover everything it then holds (the coefficients of multi-scan JPEGs, libjpeg's working
// rows, a BMP's stored row or block) without asking for far more than that. Linux's decoders:
// the Windows loader reserves its whole bitmap, which its own tests check.
#ifndef _WIN32
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_kinds.h"
#include "gtest/gtest.h"
#include "picture_files.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsCounted = true;
std::uint64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#else
// Another allocator (a sanitizer's, Windows'): nothing to count with.
constexpr bool kHeapIsCounted = false;
std::uint64_t HeapInUse() {
  return 0;
}
#endif

// Asks for a cell's rows and columns (every seventh of each) and notes what the decode
// reserves and what the heap holds beyond the sink's own memory when the first row arrives,
// by which time a decode has allocated all it will hold.
class MeasuringSink final : public platform::PictureRowSink {
 public:
  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>& columns) override {
    for (std::uint32_t y = 0; y < height; y += 7) rows.push_back(y);
    for (std::uint32_t x = 0; x < width; x += 7) columns.push_back(x);
    rows.shrink_to_fit();
    columns.shrink_to_fit();
    before = HeapInUse();
  }
  void TakeRow(std::uint32_t, const std::uint8_t*) override {
    if (rowsTaken++ == 0) allocated = HeapInUse() - before;
  }
  bool Cancelled() const override { return false; }
  bool Reserve(std::uint64_t bytes) override {
    reserved += bytes;
    return true;
  }

  std::uint64_t before = 0;
  std::uint64_t allocated = 0;
  std::uint64_t reserved = 0;
  int rowsTaken = 0;
};

TestPicture Noise(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>((x * 37) ^ (y * 91) ^ (x * y));
    return Rgb{v, static_cast<std::uint8_t>(v * 3), static_cast<std::uint8_t>(255 - v)};
  });
}

class DecodeReservationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("tundralux-budget-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(DecodeReservationTest, EveryKindOfDecodeReservesWhatItHoldsBeforeItAllocates) {
  const TestPicture photo = Noise(1600, 1200);
  const TestPicture small = Noise(300, 200);
  struct Kind {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool wholePicture;  // holds the picture's coefficients: the reservation is about their size
  };
  const auto bmp = [&](std::uint32_t bits) {
    BmpFields fields{.width = small.width, .height = small.height, .bits = bits};
    if (bits <= 8) {
      fields.palette = DistinctColours(small);
      fields.palette.resize(std::size_t{1} << bits);
    }
    fields.pixels = StoredRows(small, bits, false, fields.palette, {});
    return BuildBmp(fields);
  };
  const Kind kinds[] = {
      {"baseline 4:2:0", EncodeJpeg(photo, JpegKind::baseline420), false},
      {"baseline 4:4:4", EncodeJpeg(photo, JpegKind::baseline444), false},
      {"baseline 4:2:2", EncodeJpeg(photo, JpegKind::baseline422), false},
      {"greyscale", EncodeJpeg(photo, JpegKind::greyscale), false},
      {"progressive 4:2:0", EncodeJpeg(photo, JpegKind::progressive), true},
      {"sequential, a scan per component", EncodeJpeg(photo, JpegKind::multiScan), true},
      {"BMP, 24 bits", bmp(24), false},
      {"BMP, 8 bits", bmp(8), false},
      {"BMP, 4 bits", bmp(4), false},
      {"BMP, 1 bit", bmp(1), false},
      {"BMP, RLE8",
       BuildBmp({.width = 40,
                 .height = 2,
                 .bits = 8,
                 .compression = 1,
                 .palette = {{0, 0, 0}, {10, 20, 30}},
                 .coloursUsed = 2,
                 .pixels = {40, 1, 0, 0, 40, 1, 0, 1}}),
       false},
  };
  const std::uint64_t coefficients = std::uint64_t{1600} * 1200 * 2 * 3 / 2;  // 4:2:0
  for (const Kind& kind : kinds) {
    const fs::path path = folder_ / "picture";
    WriteBytes(path, kind.bytes);
    MeasuringSink sink;
    ASSERT_EQ(platform::DecodePictureRows(path.string().c_str(), 1u << 30, sink),
              platform::DecodeResult::ok)
        << kind.what;
    ASSERT_GT(sink.rowsTaken, 0) << kind.what;
    if (kHeapIsCounted) {
      EXPECT_LE(sink.allocated, sink.reserved) << kind.what << ": held beyond what was reserved";
    }
    if (kind.wholePicture) {
      EXPECT_GE(sink.reserved, coefficients) << kind.what;
      EXPECT_LE(sink.reserved, coefficients + coefficients / 8 + (1u << 20)) << kind.what;
    } else {
      EXPECT_LE(sink.reserved, 1u << 20) << kind.what << ": a few rows, not the picture";
    }
  }
}

}  // namespace
#endif
