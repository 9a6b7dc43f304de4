// The frame turned into a window's pixels: every kind of TrueColor visual a server offers,
// at the zooms the launcher uses, against pixels worked out by hand.
#include "platform/frame_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using platform::FrameConverter;
using platform::PixelFormat;

// A 2 × 2 frame, row 0 at the bottom: red, green (bottom); blue, a mixed colour (top).
const std::uint8_t kFrame[] = {
    0xFF, 0x00, 0x00, 0xFF, /**/ 0x00, 0xFF, 0x00, 0xFF,  // bottom row
    0x00, 0x00, 0xFF, 0xFF, /**/ 0x12, 0x80, 0xFF, 0x00,  // top row (alpha is dropped)
};

struct Visual {
  const char* what;
  PixelFormat format;
  // The four colours above as the window's pixels: red, green, blue, mixed.
  std::uint32_t red, green, blue, mixed;
};

const Visual kVisuals[] = {
    // Depth 24 in 32-bit pixels, the usual server, or depth 32 with alpha in the top byte:
    // the bits outside the masks are set (padding, or opaque).
    {"24- or 32-bit xRGB",
     {0xFF0000, 0xFF00, 0xFF, 4, false},
     0xFFFF0000,
     0xFF00FF00,
     0xFF0000FF,
     0xFF1280FF},
    {"32-bit xBGR",
     {0xFF, 0xFF00, 0xFF0000, 4, false},
     0xFF0000FF,
     0xFF00FF00,
     0xFFFF0000,
     0xFFFF8012},
    {"32-bit xRGB, most significant byte first",
     {0xFF0000, 0xFF00, 0xFF, 4, true},
     0xFFFF0000,
     0xFF00FF00,
     0xFF0000FF,
     0xFF1280FF},
    {"24-bit RGB in three bytes",
     {0xFF0000, 0xFF00, 0xFF, 3, false},
     0xFF0000,
     0x00FF00,
     0x0000FF,
     0x1280FF},
    // 5-6-5: the top bits of each byte. 0x12 → 2, 0x80 → 32, 0xFF → 31.
    {"16-bit 565", {0xF800, 0x07E0, 0x001F, 2, false}, 0xF800, 0x07E0, 0x001F, 0x141F},
    // 3-3-2 as an 8-bit server offers it, blue on top: 0x12 → 0, 0x80 → 4, 0xFF → 3.
    {"8-bit 3-3-2", {0x07, 0x38, 0xC0, 1, false}, 0x07, 0x38, 0xC0, 0xE0},
    {"16-bit 565, most significant byte first",
     {0xF800, 0x07E0, 0x001F, 2, true},
     0xF800,
     0x07E0,
     0x001F,
     0x141F},
    // 10-10-10: bits repeated, 0xFF → 0x3FF, 0x12 → 0x048, 0x80 → 0x202; the top two set.
    {"30-bit 10-10-10",
     {0x3FF00000, 0x000FFC00, 0x000003FF, 4, false},
     0xFFF00000,
     0xC00FFC00,
     0xC00003FF,
     0xC4880BFF},
};

// The pixel's bytes as the image holds them.
std::vector<std::uint8_t> Bytes(std::uint32_t pixel, const PixelFormat& format) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(format.bytesPerPixel));
  for (int i = 0; i < format.bytesPerPixel; ++i) {
    const int shift = format.mostSignificantByteFirst ? 8 * (format.bytesPerPixel - 1 - i) : 8 * i;
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pixel >> shift);
  }
  return bytes;
}

constexpr std::uint8_t kUntouched = 0xAA;
constexpr std::size_t kPadding = 3;  // bytes past each row's pixels, never written

TEST(FrameConversionTest, EveryVisualAndZoomGivesTheHandWorkedPixelsTopRowFirst) {
  for (const Visual& visual : kVisuals) {
    for (const int zoom : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << visual.what << ", zoom " << zoom);
      const FrameConverter converter(visual.format);
      ASSERT_TRUE(converter.Usable());
      const int size = visual.format.bytesPerPixel;
      const std::size_t stride = static_cast<std::size_t>(2 * zoom * size) + kPadding;
      std::vector<std::uint8_t> image(stride * static_cast<std::size_t>(2 * zoom), kUntouched);
      converter.ConvertRows(kFrame, 2, 2, zoom, 0, 2, image.data(), stride);

      // The window's top rows show the frame's top row.
      const std::uint32_t expected[2][2] = {{visual.blue, visual.mixed},
                                            {visual.red, visual.green}};
      for (int y = 0; y < 2 * zoom; ++y) {
        for (int x = 0; x < 2 * zoom; ++x) {
          const std::uint8_t* at = image.data() + static_cast<std::size_t>(y) * stride +
                                   static_cast<std::size_t>(x * size);
          const std::vector<std::uint8_t> actual(at, at + size);
          ASSERT_EQ(actual, Bytes(expected[y / zoom][x / zoom], visual.format))
              << "window pixel (" << x << ", " << y << ")";
        }
        for (std::size_t pad = stride - kPadding; pad < stride; ++pad) {
          ASSERT_EQ(image[static_cast<std::size_t>(y) * stride + pad], kUntouched);
        }
      }
    }
  }
}

TEST(FrameConversionTest, ARowOfManyPixelsComesOutWholeAtEveryZoom) {
  // Wide enough for the steps of several pixels at a time, with pixels left over.
  constexpr int kWidth = 11;
  std::vector<std::uint8_t> row;
  for (int x = 0; x < kWidth; ++x) {
    row.insert(row.end(), {static_cast<std::uint8_t>(16 * x), 0x80,
                           static_cast<std::uint8_t>(0xFF - x), static_cast<std::uint8_t>(x)});
  }
  const FrameConverter converter(kVisuals[0].format);
  for (const int zoom : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
    const std::size_t stride = static_cast<std::size_t>(kWidth * zoom) * 4;
    std::vector<std::uint8_t> image(stride * static_cast<std::size_t>(zoom), kUntouched);
    converter.ConvertRows(row.data(), kWidth, 1, zoom, 0, 1, image.data(), stride);
    for (int y = 0; y < zoom; ++y) {
      for (int x = 0; x < kWidth * zoom; ++x) {
        const int source = x / zoom;
        const std::uint32_t expected =
            0xFF008000u | (std::uint32_t(16 * source) << 16) | std::uint32_t(0xFF - source);
        const std::uint8_t* at =
            image.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
        ASSERT_EQ(std::vector<std::uint8_t>(at, at + 4), Bytes(expected, kVisuals[0].format))
            << "window pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(FrameConversionTest, OnlyTheAskedRowsAreWritten) {
  const FrameConverter converter(kVisuals[0].format);
  constexpr int kZoom = 2;
  constexpr std::size_t kStride = 2 * kZoom * 4;
  struct Case {
    const char* what;
    int first, end;
    bool topWritten, bottomWritten;
  };
  const Case cases[] = {
      {"the bottom row only", 0, 1, false, true},
      {"the top row only", 1, 2, true, false},
      {"none", 1, 1, false, false},
      {"rows past the frame are left out", 1, 9, true, false},
      {"and so are rows below it", -4, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> image(kStride * 2 * kZoom, kUntouched);
    converter.ConvertRows(kFrame, 2, 2, kZoom, c.first, c.end, image.data(), kStride);
    for (int y = 0; y < 2 * kZoom; ++y) {
      const bool top = y < kZoom;
      const bool written = top ? c.topWritten : c.bottomWritten;
      const std::uint8_t first = image[static_cast<std::size_t>(y) * kStride];
      EXPECT_EQ(first != kUntouched, written) << "window row " << y;
    }
  }
}

TEST(FrameConversionTest, FormatsItCannotWriteAreRefused) {
  const PixelFormat refused[] = {
      {0x700, 0x38, 0x07, 1, false},             // a mask wider than one byte
      {0xFF0000, 0xFF00, 0xFF, 8, false},        // eight bytes a pixel
      {0xFF0000, 0xFFFF00, 0xFF, 4, false},      // overlapping masks
      {0xFF0000, 0, 0xFF, 4, false},             // an empty mask
      {0xF00F0000, 0xFF00, 0xFF, 4, false},      // a mask with a hole
      {0xFF000000, 0xFF0000, 0xFF00, 2, false},  // masks wider than the pixel
  };
  for (const PixelFormat& format : refused) {
    const FrameConverter converter(format);
    EXPECT_FALSE(converter.Usable()) << std::hex << format.redMask << " " << format.greenMask;
    std::uint8_t image[64];
    std::fill(std::begin(image), std::end(image), kUntouched);
    converter.ConvertRows(kFrame, 2, 2, 1, 0, 2, image, 16);
    EXPECT_EQ(image[0], kUntouched) << "a refused format writes nothing";
  }
}

}  // namespace
