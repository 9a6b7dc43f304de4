/*
 * Computes the byte size of an image whose rows are padded to whole alignment units, or nothing
 * when an input is invalid, a product overflows 64 bits, or the total exceeds limit.
 */
#include "platform/binary_layout.h"

namespace platform {

std::optional<std::uint64_t> PixelRowBytes(std::int64_t width, std::int64_t rows,
                                           std::uint32_t bitsPerPixel, std::uint32_t rowAlignment,
                                           std::uint64_t limit) {
  // A zero alignment would divide by zero below.
  if (width < 0 || rows < 0 || bitsPerPixel == 0 || rowAlignment == 0) return std::nullopt;
  std::uint64_t rowBits = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(width), bitsPerPixel, &rowBits)) {
    return std::nullopt;
  }
  // Whole alignment units per row; the division first, so that the rounding cannot wrap.
  const std::uint64_t unitBits = std::uint64_t{rowAlignment} * 8;
  // Example: width 3 at 24 bits, alignment 4: 72 bits make 3 units of 32, so 12 bytes a row.
  const std::uint64_t units = rowBits / unitBits + (rowBits % unitBits != 0 ? 1 : 0);
  std::uint64_t rowBytes = 0;
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(units, rowAlignment, &rowBytes) ||
      __builtin_mul_overflow(rowBytes, static_cast<std::uint64_t>(rows), &total) || total > limit) {
    return std::nullopt;
  }
  return total;
}

}  // namespace platform
