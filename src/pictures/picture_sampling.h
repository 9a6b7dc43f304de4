// picture_sampling.h — the sample walk shared by the thumbnail grid and the picture viewer.
//
// Walks the decoded picture in single-precision steps (rows outside, columns inside; each
// position is the float sum of the steps before it, truncated to a source pixel) and draws
// every sample as a 2 × 2 block of logical pixels, the picture's bottom row lowest. Blocks
// that lie wholly outside the screen (or the primitives' clip) are skipped: they would change
// no pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "display/screen_planes.h"

struct SampledPicture {
  const std::uint8_t* pixels = nullptr;  // width × height pixels, bottom row first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerPixel = 0;
};

// Calls visit(index, position) for the samples along one side of length pixels: each
// position is the float sum of the steps before it, truncated to a source pixel. Ends when
// visit returns false, when the sum reaches the length, or once a step no longer advances the
// sum, where the plain walk would never end.
template <typename Visit>
void WalkSamplePositions(std::uint32_t length, float step, Visit visit) {
  const float end = static_cast<float>(length);
  float sum = 0.0f;
  for (std::int64_t index = 0; sum < end; ++index) {
    if (!visit(index, static_cast<std::uint32_t>(sum))) return;
    const float next = sum + step;
    if (!(next > sum)) return;
    sum = next;
  }
}

// Draws the samples from the lower-left block at (x0, y0); with id non-zero, stamps it under
// each plotted pixel right after its colour. A walk stops once a step no longer advances its
// float sum, where the plain walk would never end.
void DrawSampledPicture(const SampledPicture& picture, float step, int x0, int y0, ElementId id);

// The same walk over a width × height picture of which only some columns and rows are at hand
// (a thumbnail cell's samples): source column x is read from the last sample column taken at
// or before it (the first, before any), source row y likewise. Only the positions the walk
// reaches on the screen are looked up, so the cost follows the window, not the picture's
// claimed size. No ids are stamped.
struct SampleMap {
  std::uint32_t width = 0;  // the whole picture's size
  std::uint32_t height = 0;
  std::vector<std::uint32_t> columnsTaken;  // the source column of each sample column, ascending
  std::vector<std::uint32_t> rowsTaken;     // the source row of each sample row, ascending
};
void DrawMappedSamples(const SampledPicture& samples, const SampleMap& map, float step, int x0,
                       int y0);
