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

#include "platform/binary_layout.h"
#include "platform/bmp_header.h"
#include "platform/posix/picture_decoders.h"

namespace platform::posix {

namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Every pixel of a palette picture (1, 4 or 8 bits) must name a colour of the palette:
// stb_image looks an index up in a table of 256 of which only the palette's entries are set,
// so an index beyond them gave whatever its stack held, another colour on every decode. The
// palette's length is worked out as stb_image does it, from the pixels' offset. Call it once
// BmpRowsFit holds.
bool PaletteCoversPixels(const std::uint8_t* data, const BmpHeader& header) {
  if (header.bits >= 16) return true;
  const bool core = header.infoSize == 12;
  const std::int64_t paletteBytes =
      std::int64_t{header.pixelOffset} - 14 - (core ? 24 : std::int64_t{header.infoSize});
  const std::int64_t entries = paletteBytes < 0 ? 0 : paletteBytes / (core ? 3 : 4);
  if (entries <= 0) return false;
  if (header.bits != 1 && header.bits != 4 && header.bits != 8) return true;  // refused later
  if (entries >= (std::int64_t{1} << header.bits)) return true;
  const std::uint64_t stride = *PixelRowBytes(header.width, 1, header.bits, 4);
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
  if (!ReadBmpHeader(data, size, header)) return nullptr;
  if (header.width <= 0 || header.height <= 0) return nullptr;
  if (std::uint64_t(header.width) * std::uint64_t(header.height) > maxPixels) return nullptr;
  // stb_image would read missing rows as black. It refuses compressed kinds itself, but reads
  // the field as a signed int, so a value above 2^31 passed its check and an 84-byte file
  // decoded as fifty million black pixels: only uncompressed rows are let through.
  if (!BmpRowsFit(header, size) || !PaletteCoversPixels(data, header)) return nullptr;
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
