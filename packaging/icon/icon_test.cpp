// The icon's PNGs through a real decoder (libpng) back to the drawing, and the drawing at
// every installed size.
#include <gtest/gtest.h>
#include <png.h>

#include <map>

#include "icon_image.h"
#include "png_writer.h"

namespace {

// Decodes with libpng into RGBA; empty on any error (bad CRC, bad Adler-32, bad structure).
std::vector<std::uint8_t> DecodePng(const std::vector<std::uint8_t>& png, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

TEST(IconImageTest, EverySizeDecodesToTheDrawingOfTheTitleLetterInItsFrame) {
  for (const int size : icon::kIconSizes) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> drawn = icon::DrawIcon(size);
    int width = 0, height = 0;
    const std::vector<std::uint8_t> decoded =
        DecodePng(icon::EncodePng(size, size, drawn), width, height);
    ASSERT_EQ(width, size);
    ASSERT_EQ(height, size);
    ASSERT_EQ(decoded, drawn);

    // At 16 × 16: a one-pixel white frame (60), the font's "T" doubled (3 + 4 pixels, 28)
    // in yellow, black around it; larger sizes scale each design pixel to a square block.
    std::map<std::uint32_t, int> counts;
    int left = size, right = -1, top = size, bottom = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const std::uint8_t* p = &drawn[(static_cast<std::size_t>(y) * size + x) * 4];
        EXPECT_EQ(p[3], 255);
        const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
        counts[rgb] += 1;
        if (rgb != 0xFFFF00) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    const int scale = size / icon::kDesignCells;
    EXPECT_EQ(counts, (std::map<std::uint32_t, int>{{0x000000, 168 * scale * scale},
                                                    {0xFFFFFF, 60 * scale * scale},
                                                    {0xFFFF00, 28 * scale * scale}}));
    // Centred: as much room left of the letter as right of it, and above as below.
    EXPECT_EQ(left, size - 1 - right);
    EXPECT_EQ(top, size - 1 - bottom);
  }
}

}  // namespace
