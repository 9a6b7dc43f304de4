#include "display/frame_presentation.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "display/screen_planes.h"
#include "platform/platform.h"

namespace {

// The frame the window was last given, as it was given. Owned by the main loop's thread.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  int zoom = 0;
  std::vector<std::uint8_t> rgba;
  bool showAgain = true;
};

PresentedFrame presented;

bool SameAsPresented(const std::uint8_t* rgba, std::size_t bytes) {
  return presented.width == screenPlanes.width && presented.height == screenPlanes.height &&
         presented.zoom == screenPlanes.zoom && presented.rgba.size() == bytes &&
         std::memcmp(presented.rgba.data(), rgba, bytes) == 0;
}

}  // namespace

void ShowFrameAgain() {
  presented.showAgain = true;
}

void PresentLastFrameIfLost() {
  if (!presented.showAgain || presented.rgba.empty()) return;
  platform::PresentFrame(presented.rgba.data(), presented.width, presented.height, presented.zoom);
  presented.showAgain = false;
}

void ForgetPresentedFrame() {
  presented = PresentedFrame{};
}

bool PresentScreen() {
  const std::uint8_t* rgba = screenPlanes.drawPlane.get();
  if (rgba == nullptr) return false;
  const std::size_t bytes = static_cast<std::size_t>(screenPlanes.width) *
                            static_cast<std::size_t>(screenPlanes.height) * 4;
  if (!presented.showAgain && SameAsPresented(rgba, bytes)) return false;
  platform::PresentFrame(rgba, screenPlanes.width, screenPlanes.height, screenPlanes.zoom);
  presented.width = screenPlanes.width;
  presented.height = screenPlanes.height;
  presented.zoom = screenPlanes.zoom;
  presented.rgba.assign(rgba, rgba + bytes);
  presented.showAgain = false;
  return true;
}
