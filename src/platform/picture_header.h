// picture_header.h — a picture file's kind and size from its first bytes, before any decode.
//
// Read through the caller's own reads, so that a decoder that takes the whole file (the
// Windows loader) can be told a picture's size, and refuse it, before anything is decoded or
// reserved. A JPEG's frame header may stand after large metadata blocks: the reads skip them
// without reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

enum class PictureKind { none, bmp, jpeg };

struct PictureHeader {
  PictureKind kind = PictureKind::none;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  // A JPEG of 8 × 8 blocks coded with Huffman tables (baseline, extended, progressive): every
  // block takes at least one bit of the file.
  bool huffmanBlocks = false;
};

// Reads up to size bytes from offset into into; the number read (fewer at the file's end).
using HeaderRead =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* into, std::size_t size)>;

// The kind and size the file's header claims; kind none when it is neither a BMP nor a JPEG
// with a frame header of a non-zero size.
PictureHeader ReadPictureHeader(const HeaderRead& read);

// The fewest bytes a JPEG with huffmanBlocks of this size can hold: each component covers the
// picture at least at a quarter of its resolution each way, and each of its 8 × 8 blocks takes
// at least one bit. A file shorter than that is cut short, or its header lies.
std::uint64_t SmallestJpegBytes(std::uint64_t width, std::uint64_t height);

}  // namespace platform
