#include "cell_reference.h"

#include <cstring>
#include <vector>

#include "pictures/picture_sampling.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"

CellSamples CellFromFullDecode(const char* path, int cellWidth) {
  platform::PixelStore rgba;
  CellSamples cell;
  if (!platform::DecodePictureFile(path, kMaxPicturePixels, rgba, cell.width, cell.height)) {
    return {};
  }
  cell.decoded = true;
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
      const std::uint8_t* pixel = rgba.data() + (std::size_t{y} * cell.width + x) * 4;
      cell.rgb.insert(cell.rgb.end(), pixel, pixel + 3);
    }
  }
  return cell;
}

CellSamples CellFromSampledRows(const char* path, int cellWidth) {
  const std::atomic<bool> never{false};
  return SampleCell(path, cellWidth, never, {});
}
