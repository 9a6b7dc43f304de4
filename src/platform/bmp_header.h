// bmp_header.h — the fields of a BMP file's headers that are checked before a decoder sees
// the file, read the same way on every platform.
//
// The platforms' BMP decoders fill rows that are missing from a cut file and report success,
// so each backend first compares what the header promises with the file's size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct BmpHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, whichever order they are stored in
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;  // 0 plain, 3 bit masks; others are compressed kinds
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;  // 12 for the old core header
};

// Reads the headers from the file's first bytes. False when it does not start with "BM" or is
// too short for the fields its info header has.
bool ReadBmpHeader(const std::uint8_t* data, std::size_t size, BmpHeader& header);
// True when the rows are uncompressed (plain or with bit masks) and every row the header
// promises lies inside a file of fileSize bytes.
bool BmpRowsFit(const BmpHeader& header, std::uint64_t fileSize);

}  // namespace platform
