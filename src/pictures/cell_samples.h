// cell_samples.h — the samples one thumbnail cell shows of a picture, and how they are made.
//
// A cell shows the picture reduced by the float walk of picture_sampling.h with the step
// 1 / (0.5 / (longer side / cell width)) in single precision: about cell width / 2 samples
// along the longer side. Only the rows and columns that walk reads are kept, so a cell costs
// a few kilobytes whatever the picture's size, and the decode behind it reads only those rows
// (platform::DecodePictureRows). Drawn, the samples give exactly the pixels and ids that the
// same walk over the full decode gives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/screen_planes.h"

struct CellSamples {
  bool decoded = false;     // false: the file was refused; nothing else is set
  std::uint32_t width = 0;  // the picture's size, as its full decode gives it
  std::uint32_t height = 0;
  std::uint32_t columns = 0;  // samples across and up
  std::uint32_t rows = 0;
  std::vector<std::uint8_t> rgb;  // rows × columns samples of red, green, blue; bottom row first

  // Memory the samples hold, for the cache's bound.
  std::size_t Bytes() const { return sizeof *this + rgb.capacity(); }
  bool operator==(const CellSamples&) const = default;
};

// The walk's step for a width × height picture in a cell cellWidth pixels wide.
float ReducedPictureStep(std::uint32_t width, std::uint32_t height, int cellWidth);

// Decodes the file at path for a cell cellWidth pixels wide; stops early, as a refusal, once
// cancel is set. Runs on any thread.
CellSamples SampleCell(const char* path, int cellWidth, const std::atomic<bool>& cancel);

// Draws the samples with their lower-left block at (x, y), stamping id under every pixel.
void DrawCellSamples(const CellSamples& samples, int x, int y, ElementId id);
