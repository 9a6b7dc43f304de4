#include "pictures/picture_view.h"

#include <cmath>

#include "display/cursor.h"
#include "display/screen_planes.h"
#include "pictures/picture_sampling.h"
#include "pictures/texture_loader.h"
#include "state/launcher_state.h"

namespace {

// Truncation toward zero of an origin; values beyond any screen are held where int is defined.
int TruncateOrigin(float value) {
  constexpr float kLimit = 1.0e9f;
  if (!(value > -kLimit)) return -static_cast<int>(kLimit);
  if (!(value < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(value);
}

// The lower-left block's position along one axis: the picture's centre on the cursor (gain
// 0), or on gain × cursor − screen size (gains 3 and 9), all in single precision.
int OriginAlong(float size, float step, int cursor, int screenSize, int gain) {
  const float halfShown = size / step;
  if (gain == 0) return TruncateOrigin(static_cast<float>(cursor) - halfShown);
  const float centre =
      static_cast<float>(gain) * static_cast<float>(cursor) - static_cast<float>(screenSize);
  return TruncateOrigin(centre - halfShown);
}

}  // namespace

PictureOrigin PictureOriginAtCursor(std::uint32_t width, std::uint32_t height, float step,
                                    int gain) {
  return {
      OriginAlong(static_cast<float>(width), step, CursorLogicalX(), screenPlanes.width, gain),
      OriginAlong(static_cast<float>(height), step, CursorLogicalY(), screenPlanes.height, gain)};
}

bool ViewerStepWalks(float step) {
  return step > 0.0f && std::isfinite(step);
}

void DrawPictureView() {
  const PictureInfo& picture = launcherState.currentPicture;
  // A page drawn since the picture was opened may describe another picture than the buffer
  // holds.
  textureLoader.FillBufferWithDescribed(picture);
  ClearScreen();
  const float step = textureLoader.zoomStep;
  // A step that is not positive never walks across the picture: the view stays empty.
  if (ViewerStepWalks(step)) {
    const PictureOrigin origin =
        PictureOriginAtCursor(picture.width, picture.height, step, textureLoader.panGain);
    const SampledPicture sampled{textureLoader.pixels, picture.width, picture.height,
                                 picture.bitsPerPixel / 8};
    DrawSampledPicture(sampled, step, origin.x, origin.y, 0);
  }
  SaveScreen();
}
