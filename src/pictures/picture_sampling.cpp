#include "pictures/picture_sampling.h"

#include <vector>

namespace {

// One sample column that touches the screen: where it is drawn and which source column it reads.
struct SampleColumn {
  int x;
  std::uint32_t sourceX;
};

// The columns are the same for every row, so they are walked once per picture.
void WalkColumns(const SampledPicture& picture, float step, int x0,
                 std::vector<SampleColumn>& columns) {
  WalkSamplePositions(picture.width, step, [&](std::int64_t tx, std::uint32_t sourceX) {
    const std::int64_t x = x0 + 2 * tx;
    if (x >= screenPlanes.width) return false;  // this block and every later one lie to the right
    if (x + 1 >= 0) columns.push_back({static_cast<int>(x), sourceX});
    return true;
  });
}

void PlotBlock(int x, int y, const std::uint8_t* colour, ElementId id) {
  const int offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& offset : offsets) {
    PlotPixel(x + offset[0], y + offset[1], colour[0], colour[1], colour[2]);
    if (id != 0) WritePickId(x + offset[0], y + offset[1], id);
  }
}

}  // namespace

void DrawSampledPicture(const SampledPicture& picture, float step, int x0, int y0, ElementId id) {
  if (picture.pixels == nullptr || picture.width == 0 || picture.height == 0) return;
  if (picture.bytesPerPixel < 3) return;  // no colour to read
  // Kept between calls, so a viewer pass allocates nothing once it has seen a screen's width.
  static std::vector<SampleColumn> columns;
  columns.clear();
  WalkColumns(picture, step, x0, columns);
  if (columns.empty()) return;
  const std::size_t rowBytes = std::size_t{picture.width} * picture.bytesPerPixel;
  WalkSamplePositions(picture.height, step, [&](std::int64_t ty, std::uint32_t sourceY) {
    const std::int64_t y = y0 + 2 * ty;
    if (y >= screenPlanes.height) return false;  // this row of blocks and every later one lie above
    if (y + 1 >= 0) {
      const std::uint8_t* row = picture.pixels + sourceY * rowBytes;
      for (const SampleColumn& column : columns) {
        PlotBlock(column.x, static_cast<int>(y),
                  row + std::size_t{column.sourceX} * picture.bytesPerPixel, id);
      }
    }
    return true;
  });
}
