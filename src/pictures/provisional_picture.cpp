/*
 * Rebuilds which source columns and rows a thumbnail cell sampled by replaying the cell's walk at
 * its reduced step. It then draws those samples with the viewer's origin and zoom step, so each
 * screen block reads the last taken sample at or before its source pixel.
 */
#include "pictures/provisional_picture.h"

#include "display/screen_planes.h"
#include "pictures/picture_sampling.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"

namespace {

// The source positions the cell's walk took along a side of length pixels: count samples.
std::vector<std::uint32_t> TakenPositions(std::uint32_t length, float cellStep,
                                          std::uint32_t count) {
  std::vector<std::uint32_t> taken;
  taken.reserve(count);
  WalkSamplePositions(length, cellStep, [&](std::int64_t index, std::uint32_t position) {
    // Stops at count, so the list's length matches the sample count, as DrawMappedSamples requires
    // before it draws anything.
    if (index >= count) return false;
    taken.push_back(position);
    return true;
  });
  return taken;
}

}  // namespace

void DrawProvisionalPicture(const CellSamples& samples, int cellWidth, int gain) {
  ClearDrawPlane();
  const float step = textureLoader.zoomStep;
  // The plane is already cleared, so an undecoded or empty cell leaves it blank.
  if (!samples.decoded || samples.columns == 0 || samples.rows == 0) return;
  if (!ViewerStepWalks(step)) return;
  const float cellStep = ReducedPictureStep(samples.width, samples.height, cellWidth);
  const SampleMap map{samples.width, samples.height,
                      TakenPositions(samples.width, cellStep, samples.columns),
                      TakenPositions(samples.height, cellStep, samples.rows)};
  const PictureOrigin origin = PictureOriginAtCursor(samples.width, samples.height, step, gain);
  const SampledPicture sampled{samples.rgb.data(), samples.columns, samples.rows, 3};
  DrawMappedSamples(sampled, map, step, origin.x, origin.y);
}
