// texture_loader.h — the one picture loader and the members the viewer and overlay use.
#pragma once

#include <cstdint>

#include "launcher/launcher_state.h"

// Bytes of the picture buffer every picture is decoded into.
inline constexpr std::uint64_t kPictureBufferBytes = 400'000'000;

class TextureLoader {
 public:
  TextureLoader();
  virtual ~TextureLoader();

  std::int32_t decodable = 0;
  std::uint8_t* pixels = nullptr;  // the picture buffer; owned by start-up, never freed here
  std::int32_t width = 0;
  std::int32_t height = 0;
  float zoomStep = 0.0f;
  std::int32_t panGain = 0;
  std::int32_t overlayShown = 0;
  std::int32_t decodeCount = 0;
  std::uint8_t colorKeyOn = 1;
  std::uint8_t colorKey[3] = {0, 0, 0};
};

extern TextureLoader textureLoader;
