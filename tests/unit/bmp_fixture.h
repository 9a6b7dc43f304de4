// bmp_fixture.h — small BMP files written by tests and benchmarks.
//
// A fixture picture's pixel (x, y), y counted from the bottom row, has the colour
// FixtureColour(x, y); files are written blue, green, red with rows padded to 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bmp_fixture {

struct Rgb {
  std::uint8_t red, green, blue;
};

inline Rgb FixtureColour(int x, int y) {
  return {static_cast<std::uint8_t>(200 + x), static_cast<std::uint8_t>(100 + y),
          static_cast<std::uint8_t>(10 * y + x)};
}

struct Header {
  std::int32_t width = 4;
  std::int32_t height = 2;
  std::uint32_t infoHeaderBytes = 40;  // 108 and 124 for the newer headers
  std::uint8_t bitsPerPixel = 24;
  std::array<char, 2> signature = {'B', 'M'};
};

inline void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t at,
                              std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// The file's header alone (14 + infoHeaderBytes bytes).
inline std::vector<std::uint8_t> HeaderBytes(const Header& header) {
  const std::uint32_t pixelOffset = 14 + header.infoHeaderBytes;
  std::vector<std::uint8_t> bytes(pixelOffset, 0);
  bytes[0] = static_cast<std::uint8_t>(header.signature[0]);
  bytes[1] = static_cast<std::uint8_t>(header.signature[1]);
  PutLittleEndian32(bytes, 10, pixelOffset);
  PutLittleEndian32(bytes, 14, header.infoHeaderBytes);
  PutLittleEndian32(bytes, 18, static_cast<std::uint32_t>(header.width));
  PutLittleEndian32(bytes, 22, static_cast<std::uint32_t>(header.height));
  bytes[26] = 1;
  bytes[28] = header.bitsPerPixel;
  return bytes;
}

// A whole file: the header and width × height fixture pixels in padded rows, bottom row first.
inline std::vector<std::uint8_t> BitmapBytes(const Header& header) {
  std::vector<std::uint8_t> bytes = HeaderBytes(header);
  const std::size_t stride = (static_cast<std::size_t>(header.width) * 3 + 3) / 4 * 4;
  for (int y = 0; y < header.height; ++y) {
    std::vector<std::uint8_t> row(stride, 0xEE);  // padding bytes that must never show
    for (int x = 0; x < header.width; ++x) {
      const Rgb colour = FixtureColour(x, y);
      row[x * 3] = colour.blue;
      row[x * 3 + 1] = colour.green;
      row[x * 3 + 2] = colour.red;
    }
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  PutLittleEndian32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bmp_fixture
