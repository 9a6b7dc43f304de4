// bmp_kinds.h — BMP files of every kind, written field by field by the tests, the fuzz seeds
// and the benchmarks: any header size, depth, compression, palette, masks and pixel offset,
// with pixel bytes given as they are to be stored (rows, or an RLE stream written by hand).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture_files.h"

struct BmpFields {
  std::int32_t width = 1;
  std::int32_t height = 1;
  bool topDown = false;         // a negative height (not possible in the 12-byte header)
  std::uint32_t infoSize = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124
  std::uint32_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t planes = 1;
  std::vector<Rgb> palette{};     // written after the headers (3 bytes an entry in the 12-byte one)
  std::uint32_t coloursUsed = 0;  // the header's count of palette entries
  // Written for compression 3: after a 40-byte header, inside the larger ones.
  std::array<std::uint32_t, 3> masks = {0, 0, 0};
  std::uint32_t gap = 0;  // bytes of 0xEE between the palette and the pixels
  std::vector<std::uint8_t> pixels{};
};

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields);

// The picture's rows as a file stores them (bottom row first unless topDown, each padded to
// 4 bytes): indices into palette at 1, 4 or 8 bits; blue, green, red at 24; at 16 and 32 bits
// each channel's top bits placed by its mask (a mask wider than 8 bits gets the value's 8 bits
// at its top and ones below them).
std::vector<std::uint8_t> StoredRows(const TestPicture& picture, std::uint32_t bits, bool topDown,
                                     const std::vector<Rgb>& palette,
                                     const std::array<std::uint32_t, 3>& masks);

// The distinct colours of the picture, in order of first appearance.
std::vector<Rgb> DistinctColours(const TestPicture& picture);

// The picture as a decoder shows it through channel masks: each channel cut to its mask's
// width and widened back to 8 bits by repeating its high bits.
TestPicture ThroughMasks(const TestPicture& picture, const std::array<std::uint32_t, 3>& masks);
