#include "platform/picture_header.h"

#include "platform/bmp_header.h"

namespace platform {

namespace {

std::uint32_t BigEndian16(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 8) | bytes[1];
}

// Start-of-frame markers: C0 to CF, but for the Huffman and arithmetic tables (C4, CC) and the
// reserved C8.
bool IsFrameMarker(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: the restart markers and TEM.
bool StandsAlone(std::uint8_t marker) {
  return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

PictureHeader ReadJpegHeader(const HeaderRead& read) {
  std::uint64_t offset = 2;  // after the start of image
  std::uint8_t bytes[9] = {};
  for (;;) {
    if (read(offset, bytes, 2) != 2 || bytes[0] != 0xFF) return {};
    const std::uint8_t marker = bytes[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      offset += 1;
      continue;
    }
    if (StandsAlone(marker)) {
      offset += 2;
      continue;
    }
    // Image data or its end before any frame: no size to tell.
    if (marker == 0xDA || marker == 0xD9 || marker == 0xD8 || marker == 0x00) return {};
    if (read(offset + 2, bytes, 2) != 2) return {};
    const std::uint32_t length = BigEndian16(bytes);
    if (length < 2) return {};
    if (IsFrameMarker(marker)) {
      if (length < 8 || read(offset + 4, bytes, 5) != 5) return {};
      PictureHeader header{PictureKind::jpeg, BigEndian16(bytes + 3), BigEndian16(bytes + 1)};
      header.huffmanBlocks =
          marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC5 || marker == 0xC6;
      // A height of zero is given later, in a marker the loaders do not follow.
      if (header.width == 0 || header.height == 0) return {};
      return header;
    }
    offset += 2 + length;
  }
}

}  // namespace

PictureHeader ReadPictureHeader(const HeaderRead& read) {
  std::uint8_t start[54] = {};
  const std::size_t got = read(0, start, sizeof start);
  if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
    return ReadJpegHeader(read);
  }
  BmpHeader bmp;
  if (!ReadBmpHeader(start, got, bmp) || bmp.width <= 0 || bmp.height <= 0) return {};
  return {PictureKind::bmp, static_cast<std::uint64_t>(bmp.width),
          static_cast<std::uint64_t>(bmp.height)};
}

std::uint64_t SmallestJpegBytes(std::uint64_t width, std::uint64_t height) {
  // A block of a component sampled at a quarter covers 32 × 32 pixels.
  const std::uint64_t blocks = ((width + 31) / 32) * ((height + 31) / 32);
  return blocks / 8;
}

}  // namespace platform
