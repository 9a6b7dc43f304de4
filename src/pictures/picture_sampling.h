// picture_sampling.h — the sample walk shared by the thumbnail grid and the picture viewer.
//
// Walks the decoded picture in single-precision steps (rows outside, columns inside; each
// position is the float sum of the steps before it, truncated to a source pixel) and draws
// every sample as a 2 × 2 block of logical pixels, the picture's bottom row lowest. Blocks
// that lie wholly outside the screen are skipped: they would change no pixel.
#pragma once

#include <cstdint>

#include "display/screen_planes.h"

struct SampledPicture {
  const std::uint8_t* pixels = nullptr;  // width × height pixels, bottom row first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerPixel = 0;
};

// Draws the samples from the lower-left block at (x0, y0); with id non-zero, stamps it under
// each plotted pixel right after its colour. A walk stops once a step no longer advances its
// float sum, where the plain walk would never end.
void DrawSampledPicture(const SampledPicture& picture, float step, int x0, int y0, ElementId id);
