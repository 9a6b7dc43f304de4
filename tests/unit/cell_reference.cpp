/*
 * Builds reference cell samples by decoding the whole picture into memory and copying the RGB of
 * each pixel at the columns and rows that WalkSamplePositions yields for the cell's step, row by
 * row. CellFromFullDecode decodes the file and hands the pixels to CellFromPixels.
 * CellFromSampledRows instead runs the row-sampled SampleCell with a flag that stays false, so the
 * two results can be compared.
 */
#include "cell_reference.h"

#include <cstring>
#include <vector>

#include "pictures/picture_limits.h"
#include "pictures/picture_sampling.h"
#include "platform/platform.h"

CellSamples CellFromFullDecode(const char* path, int cellWidth) {
  platform::PixelStore rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // A refused decode returns a default CellSamples with decoded left unset.
  if (!platform::DecodePictureFile(path, kMaxPicturePixels, rgba, width, height)) return {};
  return CellFromPixels(rgba.data(), width, height, cellWidth);
}

CellSamples CellFromPixels(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                           int cellWidth) {
  CellSamples cell;
  cell.decoded = true;
  cell.width = width;
  cell.height = height;
  const float step = ReducedPictureStep(cell.width, cell.height, cellWidth);
  std::vector<std::uint32_t> columns;
  std::vector<std::uint32_t> rows;
  WalkSamplePositions(cell.width, step, [&](std::int64_t, std::uint32_t x) {
    columns.push_back(x);
    return true;
  });
  WalkSamplePositions(cell.height, step, [&](std::int64_t, std::uint32_t y) {
    rows.push_back(y);
    return true;
  });
  cell.columns = static_cast<std::uint32_t>(columns.size());
  cell.rows = static_cast<std::uint32_t>(rows.size());
  for (const std::uint32_t y : rows) {
    for (const std::uint32_t x : columns) {
      // Each pixel is 4 bytes. For width 10, x 3 and y 2, the offset is (2 × 10 + 3) × 4 = 92:
      // bytes 92 to 94 are copied and the fourth byte (95) is skipped.
      const std::uint8_t* pixel = rgba + (std::size_t{y} * cell.width + x) * 4;
      cell.rgb.insert(cell.rgb.end(), pixel, pixel + 3);
    }
  }
  return cell;
}

CellSamples CellFromSampledRows(const char* path, int cellWidth) {
  // Nothing ever sets this flag, so the sampling is never cancelled.
  const std::atomic<bool> never{false};
  return SampleCell(path, cellWidth, never, {});
}
