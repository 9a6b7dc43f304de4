#include "pictures/picture_sampling.h"

#include <algorithm>
#include <vector>

namespace {

// One sample column that touches the screen: where it is drawn and which source column it reads.
struct SampleColumn {
  int x;
  std::uint32_t sourceX;
};

// The columns are the same for every row, so they are walked once per picture; each source
// position is read from the column mapColumn gives it.
template <typename MapColumn>
void WalkColumns(std::uint32_t width, float step, int x0, MapColumn mapColumn,
                 std::vector<SampleColumn>& columns) {
  const DrawClip clip = CurrentDrawClip();
  WalkSamplePositions(width, step, [&](std::int64_t tx, std::uint32_t sourceX) {
    const std::int64_t x = x0 + 2 * tx;
    if (x >= clip.right) return false;  // this block and every later one lie to the right
    if (x + 1 >= clip.left) columns.push_back({static_cast<int>(x), mapColumn(sourceX)});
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

// The walk over a width × height picture whose pixels are read from picture at the column
// and row the maps give each source position.
template <typename MapColumn, typename MapRow>
void DrawWalk(const SampledPicture& picture, std::uint32_t width, std::uint32_t height, float step,
              int x0, int y0, ElementId id, MapColumn mapColumn, MapRow mapRow) {
  if (picture.pixels == nullptr || width == 0 || height == 0) return;
  if (picture.bytesPerPixel < 3) return;  // no colour to read
  // Kept between calls, so a viewer pass allocates nothing once it has seen a screen's width.
  static std::vector<SampleColumn> columns;
  columns.clear();
  WalkColumns(width, step, x0, mapColumn, columns);
  if (columns.empty()) return;
  const std::size_t rowBytes = std::size_t{picture.width} * picture.bytesPerPixel;
  const DrawClip clip = CurrentDrawClip();
  WalkSamplePositions(height, step, [&](std::int64_t ty, std::uint32_t sourceY) {
    const std::int64_t y = y0 + 2 * ty;
    if (y >= clip.top) return false;  // this row of blocks and every later one lie above
    if (y + 1 >= clip.bottom) {
      const std::uint8_t* row = picture.pixels + std::size_t{mapRow(sourceY)} * rowBytes;
      for (const SampleColumn& column : columns) {
        PlotBlock(column.x, static_cast<int>(y),
                  row + std::size_t{column.sourceX} * picture.bytesPerPixel, id);
      }
    }
    return true;
  });
}

}  // namespace

void DrawSampledPicture(const SampledPicture& picture, float step, int x0, int y0, ElementId id) {
  const auto same = [](std::uint32_t position) { return position; };
  DrawWalk(picture, picture.width, picture.height, step, x0, y0, id, same, same);
}

void DrawMappedSamples(const SampledPicture& samples, const SampleMap& map, float step, int x0,
                       int y0) {
  if (map.columnsTaken.size() != samples.width || map.rowsTaken.size() != samples.height) return;
  const auto lastTakenAtOrBefore = [](const std::vector<std::uint32_t>& taken) {
    return [&taken](std::uint32_t position) {
      const auto after = std::upper_bound(taken.begin(), taken.end(), position);
      return after == taken.begin() ? 0u : static_cast<std::uint32_t>(after - taken.begin() - 1);
    };
  };
  DrawWalk(samples, map.width, map.height, step, x0, y0, 0, lastTakenAtOrBefore(map.columnsTaken),
           lastTakenAtOrBefore(map.rowsTaken));
}
