/*
 * Turns RGBA frames into a window's pixel format. The constructor checks the three masks, then
 * builds a table for each channel that maps every byte to its bits in place, plus a fill of the
 * bits outside the masks. ConvertRows walks the frame's rows and writes each one to the image row
 * that mirrors it. Each pixel is repeated zoom times across, and each finished line is copied zoom
 * times down. For 0xRRGGBB words on a little-endian host a byte swap replaces the tables, done
 * four pixels at a time where SSE2 is there.
 */
#include "platform/frame_conversion.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// The fast path moves whole words through memcpy in host order, so it matches the format only on a
// little-endian host.
constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// A byte's value in a channel of the mask's width, placed at the mask.
std::uint32_t ChannelValue(std::uint8_t byte, std::uint32_t mask) {
  // For the mask 0xF800 (5 bits, shift 11) and byte 0xFF: one repeat fills 8 bits, 0xFF >> 3 =
  // 0x1F, and 0x1F << 11 = 0xF800.
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // The byte repeated until it fills the channel, then cut to it: truncation for narrow
  // channels, bit replication for wide ones.
  std::uint64_t value = 0;
  int filled = 0;
  while (filled < bits) {
    value = (value << 8) | byte;
    filled += 8;
  }
  // For a 10-bit mask and byte 0xAB: 0xABAB fills 16 bits, and 0xABAB >> 6 = 0x2AE.
  value >>= filled - bits;
  return static_cast<std::uint32_t>(value << shift);
}

bool Contiguous(std::uint32_t mask) {
  if (mask == 0) return false;
  // Once the trailing zeros are shifted off, a contiguous mask has the form 2^k − 1. For 0x0FF0,
  // low is 0xFF and 0xFF & 0x100 is 0; for 0x0F0F, low is 0xF0F and 0xF0F & 0xF10 is not 0.
  const std::uint32_t low = mask >> std::countr_zero(mask);
  return (low & (low + 1)) == 0;
}

// One pixel's bytes in the image's byte order.
void StorePixel(std::uint32_t pixel, int bytesPerPixel, bool mostSignificantFirst,
                std::uint8_t* target) {
  for (int i = 0; i < bytesPerPixel; ++i) {
    // For 3 bytes, most significant first, byte 0 takes bits 16 to 23.
    const int shift = mostSignificantFirst ? 8 * (bytesPerPixel - 1 - i) : 8 * i;
    target[i] = static_cast<std::uint8_t>(pixel >> shift);
  }
}

}  // namespace

FrameConverter::FrameConverter(const PixelFormat& format) : format_(format) {
  const int size = format.bytesPerPixel;
  // A 4-byte pixel is handled apart, because 1 << 32 is undefined on a 32-bit value; std::max
  // keeps a negative size from producing a negative shift. Two bytes give 0xFFFF.
  const std::uint32_t all =
      size >= 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * std::max(size, 0))) - 1;
  const std::uint32_t masks = format.redMask | format.greenMask | format.blueMask;
  usable_ = size >= 1 && size <= 4 && Contiguous(format.redMask) && Contiguous(format.greenMask) &&
            Contiguous(format.blueMask) && (format.redMask & format.greenMask) == 0 &&
            (format.redMask & format.blueMask) == 0 && (format.greenMask & format.blueMask) == 0 &&
            (masks & ~all) == 0;
  if (!usable_) return;
  // With 4 bytes and the masks 0xFF0000, 0xFF00 and 0xFF, the fill is 0xFF000000.
  fill_ = all & ~masks;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<std::uint8_t>(c);
    red_[c] = ChannelValue(byte, format.redMask);
    green_[c] = ChannelValue(byte, format.greenMask);
    blue_[c] = ChannelValue(byte, format.blueMask);
  }
  plainXrgb_ = kHostLittleEndian && size == 4 && !format.mostSignificantByteFirst &&
               format.redMask == 0xFF0000 && format.greenMask == 0xFF00 && format.blueMask == 0xFF;
}

std::uint32_t FrameConverter::PixelOf(std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue) const {
  return fill_ | red_[red] | green_[green] | blue_[blue];
}

void FrameConverter::ConvertRow(const std::uint8_t* source, int width, int zoom,
                                std::uint8_t* target) const {
  if (plainXrgb_) {
    // Bytes R G B A read as a little-endian word are 0xAABBGGRR; the window wants 0x..RRGGBB.
    // Rows need not be aligned to a word: every store is unaligned.
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step: the whole frame is converted whenever the window needs it again.
    if (zoom <= 2) {
      const __m128i low = _mm_set1_epi32(0xFF);
      const __m128i green = _mm_set1_epi32(0xFF00);
      const __m128i fill = _mm_set1_epi32(static_cast<int>(fill_));
      for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        // Green stays where it is. Byte 2 is shifted down to byte 0 and byte 0 up to byte 2. The
        // frame's alpha in byte 3 is dropped and replaced by the fill.
        const __m128i pixels =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(p, green), fill),
                         _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                      _mm_slli_epi32(_mm_and_si128(p, low), 16)));
        std::uint8_t* out = target + 4 * zoom * x;
        if (zoom == 1) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
        } else {
          // The low unpack gives p0 p0 p1 p1 and the high unpack gives p2 p2 p3 p3: eight doubled
          // pixels in 32 bytes.
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(pixels, pixels));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                           _mm_unpackhi_epi32(pixels, pixels));
        }
      }
    }
#endif
    for (; x < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, source + 4 * x, 4);
      // The bytes 11 22 33 44 read as 0x44332211 and become fill_ | 0x112233.
      const std::uint32_t pixel = fill_ | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
      std::uint8_t* out = target + 4 * zoom * x;
      for (int i = 0; i < zoom; ++i) std::memcpy(out + 4 * i, &pixel, 4);
    }
    return;
  }
  const int size = format_.bytesPerPixel;
  // Only the first size bytes are written and copied.
  std::uint8_t bytes[4] = {};
  for (int x = 0; x < width; ++x) {
    // The frame always has 4 bytes a pixel, whatever the window's size.
    const std::uint8_t* p = source + 4 * x;
    StorePixel(PixelOf(p[0], p[1], p[2]), size, format_.mostSignificantByteFirst, bytes);
    // Computed in size_t, so a wide zoomed row does not overflow an int.
    std::uint8_t* block = target + static_cast<std::size_t>(x) * zoom * size;
    for (int i = 0; i < zoom; ++i) std::memcpy(block + i * size, bytes, size);
  }
}

void FrameConverter::ConvertRows(const std::uint8_t* rgba, int width, int height, int zoom,
                                 int firstRow, int endRow, std::uint8_t* image,
                                 std::size_t bytesPerLine) const {
  // An unusable format or a bad argument leaves the image untouched.
  if (!usable_ || rgba == nullptr || image == nullptr || width <= 0 || height <= 0 || zoom < 1) {
    return;
  }
  // Clamped to the frame; when firstRow is not below endRow, no row is written.
  if (firstRow < 0) firstRow = 0;
  if (endRow > height) endRow = height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * zoom * format_.bytesPerPixel;
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint8_t* source = rgba + static_cast<std::size_t>(y) * width * 4;
    // Logical row 0 is the window's bottom row.
    std::uint8_t* target = image + static_cast<std::size_t>(height - 1 - y) * zoom * bytesPerLine;
    ConvertRow(source, width, zoom, target);
    // The first line of the block is converted once and copied to the zoom − 1 lines under it.
    for (int copy = 1; copy < zoom; ++copy) {
      std::memcpy(target + copy * bytesPerLine, target, rowBytes);
    }
  }
}

}  // namespace platform
