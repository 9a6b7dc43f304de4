// png_writer.h — a minimal PNG encoder for the icon: 8-bit RGBA, no filtering, the zlib
// stream made of stored (uncompressed) deflate blocks. Every decoder reads it; the icons are
// small enough that compression is not worth a dependency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace icon {

// The checksums the format asks for: CRC-32 (ISO 3309) over each chunk, Adler-32 over the
// zlib stream's uncompressed bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
std::uint32_t Adler32(std::span<const std::uint8_t> bytes);

// rgba: width × height pixels of red, green, blue, alpha, top row first.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace icon
