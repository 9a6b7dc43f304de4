// binary_layout.h — reading numbers out of a file's bytes, and sizing pixel rows without
// overflow. Portable; shared by every reader of outside files (picture decoders, asset
// bitmaps), whose headers may claim any size at all.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

inline std::uint32_t ReadLittleEndian16(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8);
}

inline std::uint32_t ReadLittleEndian32(const std::uint8_t* at) {
  return ReadLittleEndian16(at) | (ReadLittleEndian16(at + 2) << 16);
}

// Bytes of `rows` rows of `width` pixels of `bitsPerPixel` bits, each row padded to a whole
// multiple of rowAlignment bytes. None when a count is negative, bitsPerPixel or rowAlignment
// is 0, or the size would exceed limit; the arithmetic never wraps, whatever a header claims.
std::optional<std::uint64_t> PixelRowBytes(std::int64_t width, std::int64_t rows,
                                           std::uint32_t bitsPerPixel, std::uint32_t rowAlignment,
                                           std::uint64_t limit = UINT64_MAX);

}  // namespace platform
