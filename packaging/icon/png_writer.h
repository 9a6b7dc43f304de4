// png_writer.h — the icon's PNG files, written by stb_image_write (Debian's libstb-dev).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace icon {

// rgba: width × height pixels of red, green, blue, alpha, top row first. Empty on failure.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace icon
