// bmp_decoder.cpp — BMP files through stb_image, built here with its BMP reader only.
//
// stb_image gives the rows top row first whatever the file's own order; they are stored
// reversed so that row 0 is the bottom.
#include <climits>
#include <cstring>

#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <memory>

#include "platform/posix/picture_decoders.h"

namespace platform::posix {

namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::uint32_t Read16(const std::uint8_t* at) {
  return at[0] | (std::uint32_t{at[1]} << 8);
}
std::uint32_t Read32(const std::uint8_t* at) {
  return Read16(at) | (Read16(at + 2) << 16);
}

// What the headers say, read before stb_image sees the file.
struct BmpHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, whichever order they are stored in
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;  // 12 for the old core header
};

bool ReadHeader(const std::uint8_t* data, std::size_t size, BmpHeader& header) {
  if (size < 26) return false;
  header.pixelOffset = Read32(data + 10);
  header.infoSize = Read32(data + 14);
  if (header.infoSize == 12) {  // the old core header: 16-bit sizes, no compression
    header.width = Read16(data + 18);
    header.height = Read16(data + 20);
    header.bits = Read16(data + 24);
    return true;
  }
  if (size < 34) return false;
  header.width = static_cast<std::int32_t>(Read32(data + 18));
  header.height = static_cast<std::int32_t>(Read32(data + 22));
  if (header.height < 0) header.height = -header.height;  // stored top row first
  header.bits = Read16(data + 28);
  header.compression = Read32(data + 30);
  return true;
}

// Uncompressed rows must all be in the file: stb_image would read missing bytes as black.
// Only uncompressed rows (plain or with bit masks) are decodable: stb_image refuses the
// compressed kinds itself, but reads the field as a signed int, so a value above 2^31 passed
// its check and an 84-byte file decoded as fifty million black pixels.
bool PixelRowsFit(const BmpHeader& header, std::size_t size) {
  const bool uncompressed = header.compression == 0 || header.compression == 3;
  if (!uncompressed) return false;
  const std::uint64_t stride = (std::uint64_t(header.width) * header.bits + 31) / 32 * 4;
  return std::uint64_t{header.pixelOffset} + stride * std::uint64_t(header.height) <= size;
}

// Every pixel of a palette picture (1, 4 or 8 bits) must name a colour of the palette:
// stb_image looks an index up in a table of 256 of which only the palette's entries are set,
// so an index beyond them gave whatever its stack held, another colour on every decode. The
// palette's length is worked out as stb_image does it, from the pixels' offset. Call it once
// PixelRowsFit holds.
bool PaletteCoversPixels(const std::uint8_t* data, const BmpHeader& header) {
  if (header.bits >= 16) return true;
  const bool core = header.infoSize == 12;
  const std::int64_t paletteBytes =
      std::int64_t{header.pixelOffset} - 14 - (core ? 24 : std::int64_t{header.infoSize});
  const std::int64_t entries = paletteBytes < 0 ? 0 : paletteBytes / (core ? 3 : 4);
  if (entries <= 0) return false;
  if (header.bits != 1 && header.bits != 4 && header.bits != 8) return true;  // refused later
  if (entries >= (std::int64_t{1} << header.bits)) return true;
  const std::uint64_t stride = (std::uint64_t(header.width) * header.bits + 31) / 32 * 4;
  const unsigned mask = (1u << header.bits) - 1;
  for (std::int64_t y = 0; y < header.height; ++y) {
    const std::uint8_t* row = data + header.pixelOffset + std::uint64_t(y) * stride;
    for (std::int64_t x = 0; x < header.width; ++x) {
      const std::uint64_t bit = std::uint64_t(x) * header.bits;
      const unsigned index = (row[bit / 8] >> (8 - header.bits - bit % 8)) & mask;
      if (index >= entries) return false;
    }
  }
  return true;
}

// The picture's rows, top row first as stb_image gives them whatever the file's own order,
// once the headers promise a picture of at most maxPixels pixels, all of whose rows are in
// the file and name colours it has, and the sink (if any) lets its memory be taken; null when
// the file is refused.
std::unique_ptr<stbi_uc, StbFree> LoadTopDown(const std::uint8_t* data, std::size_t size,
                                              std::uint64_t maxPixels, PictureRowSink* sink,
                                              int& columns, int& rows) {
  if (size > static_cast<std::size_t>(INT_MAX)) return nullptr;
  BmpHeader header;
  if (!ReadHeader(data, size, header)) return nullptr;
  if (header.width <= 0 || header.height <= 0) return nullptr;
  if (std::uint64_t(header.width) * std::uint64_t(header.height) > maxPixels) return nullptr;
  if (!PixelRowsFit(header, size) || !PaletteCoversPixels(data, header)) return nullptr;
  const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
  if (sink != nullptr && !sink->Reserve(pixels * 4)) return nullptr;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> topDown(
      stbi_load_from_memory(data, static_cast<int>(size), &columns, &rows, &channels, 4));
  if (!topDown || columns != header.width || rows != header.height) return nullptr;
  return topDown;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
               PixelStore& rgba, std::uint32_t& width, std::uint32_t& height) {
  int columns = 0;
  int rows = 0;
  const auto topDown = LoadTopDown(data, size, maxPixels, nullptr, columns, rows);
  if (!topDown) return false;
  const std::size_t stride = static_cast<std::size_t>(columns) * 4;
  std::uint8_t* bottomUp = rgba.Reserve(stride * static_cast<std::size_t>(rows));
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
    std::memcpy(bottomUp + row * stride, topDown.get() + (rows - 1 - row) * stride, stride);
  }
  width = static_cast<std::uint32_t>(columns);
  height = static_cast<std::uint32_t>(rows);
  return true;
}

// BMP rows cost little to decode: the whole picture is decoded, the wanted rows handed over
// and the picture freed.
bool DecodeBmpRows(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
                   PictureRowSink& sink) {
  if (sink.Cancelled()) return false;
  int columns = 0;
  int rows = 0;
  const auto topDown = LoadTopDown(data, size, maxPixels, &sink, columns, rows);
  if (!topDown) return false;
  const auto height = static_cast<std::uint32_t>(rows);
  std::vector<std::uint32_t> wanted;
  sink.WantRows(static_cast<std::uint32_t>(columns), height, wanted);
  const std::size_t stride = static_cast<std::size_t>(columns) * 4;
  for (const std::uint32_t row : wanted) {
    if (row < height) sink.TakeRow(row, topDown.get() + (height - 1 - row) * stride);
  }
  return !sink.Cancelled();
}

}  // namespace platform::posix
