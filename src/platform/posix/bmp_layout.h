// bmp_layout.h — everything a BMP decode needs from the file's headers: size, row order, how
// the pixels are coded, where they start, the palette and the colour masks.
//
// Headers of 12 bytes (OS/2 1.x), 16 and 64 (OS/2 2.x), 40, 52, 56, 108 and 124 bytes (the
// Windows info headers) are read. Pixels are palette indices (1, 4 or 8 bits, plain or
// run-length coded at 4 and 8), 24-bit blue, green, red, or 16- and 32-bit words whose
// channels are placed by masks. Everything else is refused: JPEG or PNG inside a BMP, OS/2
// Huffman and RLE24 coding, other depths, non-contiguous or overlapping masks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::posix {

enum class BmpCoding {
  indexed,  // 1, 4 or 8 bits a pixel, looked up in the palette
  bgr24,    // blue, green, red
  bgr32,    // blue, green, red and an unused byte
  masked,   // 16- or 32-bit words, channels placed by masks
  rle8,     // run-length coded 8-bit indices
  rle4,     // run-length coded 4-bit indices
};

// One colour channel of a masked word: (word >> shift) & mask, then widened through table.
struct BmpChannel {
  std::uint32_t shift = 0;
  std::uint32_t mask = 0;
  std::array<std::uint8_t, 256> widened{};
};

struct BmpLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;  // rows stored top row first
  std::uint32_t bits = 0;
  BmpCoding coding = BmpCoding::indexed;
  std::uint64_t pixelOffset = 0;
  std::uint64_t rowBytes = 0;  // one stored row of an uncompressed picture, padding included
  // Red, green, blue and 255 in memory order; entries past paletteEntries are black.
  std::array<std::uint32_t, 256> palette{};
  std::uint32_t paletteEntries = 0;
  // True when the palette holds fewer colours than the depth can name, so that every index
  // must be checked against it.
  bool paletteShort = false;
  std::array<BmpChannel, 3> channels{};  // red, green, blue
};

// The most bytes of the file's start that ReadBmpLayout reads: the largest header, its masks
// and a palette of 256 entries.
inline constexpr std::size_t kBmpLayoutBytes = 2048;

// Reads the layout from the file's first headSize bytes (all of them, or at least
// min(kBmpLayoutBytes, fileSize)) for a file of fileSize bytes. False when the file is not a
// BMP this reader shows, its picture has no pixels or more than maxPixels, or the pixels the
// header promises cannot lie in the file (uncompressed rows past its end, a coded stream that
// starts at or past it).
bool ReadBmpLayout(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize,
                   std::uint64_t maxPixels, BmpLayout& layout);

// One pixel as it is stored in memory: red, green, blue, then 255.
constexpr std::uint32_t RgbaWord(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red | (green << 8) | (blue << 16) | 0xFF000000u;
}

}  // namespace platform::posix
