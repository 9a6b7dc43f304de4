/*
 * Encodes RGBA pixels into PNG bytes with stb_image_write, which hands its output to a callback
 * that appends it to a vector. The result is empty when the pixel span is shorter than width ×
 * height × 4 or when encoding fails.
 */
#include "png_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace icon {

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> png;
  if (rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return png;
  }
  const auto append = [](void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) {
    png.clear();
  }
  return png;
}

}  // namespace icon
