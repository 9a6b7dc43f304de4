/*
 * Checks two size guards. PixelRowBytes turns a picture's width, row count, bits per pixel and row
 * alignment into a total byte count, or refuses it. The BMP header check reads a header and then
 * asks whether its rows lie inside the file's bytes. Each test walks a table of cases and names
 * any case that fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "bmp_fixture.h"
#include "platform/binary_layout.h"
#include "platform/bmp_header.h"

namespace {

using platform::PixelRowBytes;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

TEST(PixelRowBytesTest, SizesRowsAndRefusesWhatDoesNotFit) {
  // For the first case: 3 pixels × 24 bits = 72 bits = 9 bytes, padded to 12 for alignment 4, × 2
  // rows = 24. A negative size, zero bits or alignment, a product that wraps, or a total above
  // limit gives no value.
  const struct {
    std::int64_t width, rows;
    std::uint32_t bits, alignment;
    std::uint64_t limit;
    // The expected total; nullopt marks a refusal.
    std::optional<std::uint64_t> bytes;
    const char* what;
  } cases[] = {
      // clang-format off
      {3, 2, 24, 4, UINT64_MAX, 24, "rows of 9 bytes padded to 12"},
      {3, 2, 24, 1, UINT64_MAX, 18, "packed rows"},
      {9, 3, 1, 4, UINT64_MAX, 12, "1-bit rows: 9 bits take a whole 4-byte unit"},
      {3, 1, 4, 1, UINT64_MAX, 2, "4-bit pixels: a half byte rounds up"},
      {0, 5, 24, 4, UINT64_MAX, 0, "zero width"},
      {4, 0, 24, 4, UINT64_MAX, 0, "zero rows"},
      {4, 4, 32, 1, 64, 64, "exactly the limit"},
      {4, 4, 32, 1, 63, std::nullopt, "one byte over the limit"},
      {-1, 1, 24, 4, UINT64_MAX, std::nullopt, "negative width"},
      {1, -1, 24, 4, UINT64_MAX, std::nullopt, "negative rows"},
      {1, 1, 0, 4, UINT64_MAX, std::nullopt, "no bits per pixel"},
      {1, 1, 24, 0, UINT64_MAX, std::nullopt, "no alignment"},
      {kInt32Max + 1, kInt32Max + 1, 32, 4, UINT64_MAX, std::nullopt, "rows x row bytes wraps"},
      {kInt32Max, kInt32Max, 24, 1, kInt32Max, std::nullopt, "beyond a signed 32-bit size"},
      {kInt64Max, 1, 32, 1, UINT64_MAX, std::nullopt, "width x bits wraps"},
      {kInt64Max / 8, 1, 8, 1, UINT64_MAX, kInt64Max / 8, "largest row that fits"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // 9 one-bit pixels take 2 bytes, padded to 4, × 3 rows = 12; 4 × 32 bits = 16 bytes × 4 rows =
    // 64, which limit 63 refuses.
    EXPECT_EQ(PixelRowBytes(c.width, c.rows, c.bits, c.alignment, c.limit), c.bytes) << c.what;
  }
}

// The header check every platform makes before its decoder fills missing rows with black.
TEST(BmpHeaderTest, RowsMustLieInsideTheFile) {
  using bmp_fixture::BitmapBytes;
  using bmp_fixture::HeaderBytes;
  // A 3 × 2 24-bit picture stores two 12-byte rows, so cutting 13 bytes removes one whole row and
  // one byte of the other.
  std::vector<std::uint8_t> cut = BitmapBytes({.width = 3, .height = 2});
  cut.resize(cut.size() - 13);  // the first row is short too
  std::vector<std::uint8_t> compressed = BitmapBytes({.width = 4, .height = 1});
  // Byte 30 is the info header's compression field.
  compressed[30] = 1;  // run-length coded rows are refused before any sizing
  const struct {
    std::vector<std::uint8_t> bytes;
    bool fits;
    const char* what;
  } cases[] = {
      {BitmapBytes({.width = 3, .height = 2}), true, "whole file"},
      {BitmapBytes({.width = 3, .height = 2, .infoHeaderBytes = 124}), true, "larger header"},
      {cut, false, "cut file"},
      {compressed, false, "compressed rows"},
      {HeaderBytes({.width = 0x7fffffff, .height = -0x7fffffff - 1}), false, "largest claim"},
  };
  for (const auto& c : cases) {
    platform::BmpHeader header;
    // ReadBmpHeader must accept every case here, so each refusal comes from BmpRowsFit alone.
    ASSERT_TRUE(platform::ReadBmpHeader(c.bytes.data(), c.bytes.size(), header)) << c.what;
    EXPECT_EQ(platform::BmpRowsFit(header, c.bytes.size()), c.fits) << c.what;
  }
  platform::BmpHeader header;
  // A wrong signature is refused already by ReadBmpHeader.
  const std::vector<std::uint8_t> notBmp = BitmapBytes({.signature = {'X', 'M'}});
  EXPECT_FALSE(platform::ReadBmpHeader(notBmp.data(), notBmp.size(), header));
}

}  // namespace
