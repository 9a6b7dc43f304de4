#include "pictures/provisional_picture.h"

#include "display/screen_planes.h"
#include "pictures/picture_sampling.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"

namespace {

// For each of length source positions, the index of the last sample the cell's walk took at
// or before it; count samples in all.
std::vector<std::uint32_t> NearestSampleBelow(std::uint32_t length, float cellStep,
                                              std::uint32_t count) {
  std::vector<std::uint32_t> taken;
  WalkSamplePositions(length, cellStep, [&](std::int64_t index, std::uint32_t position) {
    if (index >= count) return false;
    taken.push_back(position);
    return true;
  });
  std::vector<std::uint32_t> sampleOf(length, 0);
  std::size_t next = 0;
  for (std::uint32_t p = 0; p < length; ++p) {
    while (next < taken.size() && taken[next] <= p) ++next;
    sampleOf[p] = next > 0 ? static_cast<std::uint32_t>(next - 1) : 0;
  }
  return sampleOf;
}

}  // namespace

void DrawProvisionalPicture(const CellSamples& samples, int cellWidth, int gain) {
  ClearDrawPlane();
  const float step = textureLoader.zoomStep;
  if (!samples.decoded || samples.columns == 0 || samples.rows == 0) return;
  if (!ViewerStepWalks(step)) return;
  const float cellStep = ReducedPictureStep(samples.width, samples.height, cellWidth);
  const SampleMap map{samples.width, samples.height,
                      NearestSampleBelow(samples.width, cellStep, samples.columns),
                      NearestSampleBelow(samples.height, cellStep, samples.rows)};
  const PictureOrigin origin = PictureOriginAtCursor(samples.width, samples.height, step, gain);
  const SampledPicture sampled{samples.rgb.data(), samples.columns, samples.rows, 3};
  DrawMappedSamples(sampled, map, step, origin.x, origin.y);
}
