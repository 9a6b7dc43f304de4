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
#include "pictures/decode_budget.h"

struct CellSamples {
  bool decoded = false;  // false: no picture; nothing else is set but retry
  // With no picture: the system failed the file's reads, so its content is unknown. Shown as no
  // picture for the page being drawn, never kept on disk, and decoded again at the next redraw.
  bool retry = false;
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

struct CellSampleCounts {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
};
// How many samples the walk takes across and up a width × height picture in a cell cellWidth
// pixels wide (cellWidth > 0).
CellSampleCounts CountCellSamples(std::uint32_t width, std::uint32_t height, int cellWidth);

// Decodes the file at path for a cell cellWidth pixels wide, within its share of a budget;
// stops early, as a failed decode (retry), once cancel is set. Runs on any thread. Given
// deferred, a decode that would wait for the budget stops instead, setting *deferred: the
// samples then say nothing about the file, and the caller decodes something else meanwhile.
CellSamples SampleCell(const char* path, int cellWidth, const std::atomic<bool>& cancel,
                       BudgetShare share, bool* deferred = nullptr);

// Draws the samples with their lower-left block at (x, y), stamping id under every pixel.
void DrawCellSamples(const CellSamples& samples, int x, int y, ElementId id);
