// ico_writer.h — a Windows icon file holding PNG images, the form Windows reads since Vista
// and the one it asks for at 256 × 256.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

struct IcoImage {
  int size;                       // width and height in pixels, 1 to 256
  std::vector<std::uint8_t> png;  // the image, 32-bit RGBA
};

std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images);

}  // namespace icon
