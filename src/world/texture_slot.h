// texture_slot.h — one entry of the world's bitmap table.
#pragma once

#include <cstdint>
#include <memory>

struct TextureSlot {
  // width × height × 3 bytes, bottom row first, red, green, blue, rows packed; none while empty.
  std::unique_ptr<std::uint8_t[]> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t channels = 0;  // 3 once a header was accepted
};
