// frame_conversion.h — the launcher's RGBA frame turned into a window's own pixels.
//
// Contract: a frame is width × height pixels of four bytes (red, green, blue, alpha), row 0
// at the bottom. A window's image is top row first, each pixel a whole number of bytes in the
// window's format: three channel masks, 1 to 4 bytes a pixel, either byte order. Every
// logical pixel becomes a zoom × zoom block. Each channel is cut to its mask's width (the top
// bits of the byte) or, for masks wider than a byte, widened by repeating its bits, so 0 and
// 255 stay black and full. Bits outside the three masks are set: padding where the depth is
// smaller, and opaque where the format carries alpha. Alpha of the frame is dropped.
// Portable and without state beyond its tables, so the tests check it against pixels worked
// out by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

struct PixelFormat {
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  int bytesPerPixel = 4;                  // 1 to 4
  bool mostSignificantByteFirst = false;  // the image's byte order
};

class FrameConverter {
 public:
  explicit FrameConverter(const PixelFormat& format);

  // False for formats it cannot write (other pixel sizes, empty or overlapping masks).
  bool Usable() const { return usable_; }
  int BytesPerPixel() const { return format_.bytesPerPixel; }

  // The pixel one RGB colour becomes, as a number (before its bytes are laid out).
  std::uint32_t PixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  // Writes logical rows [firstRow, endRow) of the frame into the image, whose rows are
  // bytesPerLine apart and hold at least width × zoom pixels, at least height × zoom of them.
  // Rows outside the frame are left out; the image's other rows are not touched.
  void ConvertRows(const std::uint8_t* rgba, int width, int height, int zoom, int firstRow,
                   int endRow, std::uint8_t* image, std::size_t bytesPerLine) const;

 private:
  void ConvertRow(const std::uint8_t* source, int width, int zoom, std::uint8_t* target) const;

  PixelFormat format_;
  bool usable_ = false;
  // The common X server format (0xRRGGBB in a little-endian word) on a little-endian host:
  // a swap of two bytes a pixel, with no tables.
  bool plainXrgb_ = false;
  std::uint32_t fill_ = 0;
  std::array<std::uint32_t, 256> red_{};
  std::array<std::uint32_t, 256> green_{};
  std::array<std::uint32_t, 256> blue_{};
};

}  // namespace platform
