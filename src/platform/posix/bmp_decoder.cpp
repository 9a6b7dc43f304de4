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

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
               std::vector<std::uint8_t>& rgba, std::uint32_t& width, std::uint32_t& height) {
  if (size > static_cast<std::size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(size);
  int columns = 0;
  int rows = 0;
  int channels = 0;
  if (stbi_info_from_memory(data, length, &columns, &rows, &channels) == 0) return false;
  if (columns <= 0 || rows <= 0) return false;
  const std::uint64_t pixels = std::uint64_t(columns) * std::uint64_t(rows);
  if (pixels > maxPixels) return false;
  const std::unique_ptr<stbi_uc, StbFree> topDown(
      stbi_load_from_memory(data, length, &columns, &rows, &channels, 4));
  if (!topDown) return false;
  const std::size_t stride = static_cast<std::size_t>(columns) * 4;
  rgba.resize(stride * static_cast<std::size_t>(rows));
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
    std::memcpy(rgba.data() + row * stride, topDown.get() + (rows - 1 - row) * stride, stride);
  }
  width = static_cast<std::uint32_t>(columns);
  height = static_cast<std::uint32_t>(rows);
  return true;
}

}  // namespace platform::posix
