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

bool SameSizeAsPresented(std::size_t bytes) {
  return presented.width == screenPlanes.width && presented.height == screenPlanes.height &&
         presented.zoom == screenPlanes.zoom && presented.rgba.size() == bytes;
}

// The rows of the frame that differ from the one presented, from the lowest changed row to the
// highest; empty when none does.
platform::FrameRows ChangedRows(const std::uint8_t* rgba) {
  const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * 4;
  // A row nothing has written since the last hand-over is equal to it.
  const auto rowDiffers = [&](int y) {
    if (!DrawRowUnpresented(y)) return false;
    const std::size_t offset = static_cast<std::size_t>(y) * rowBytes;
    return std::memcmp(presented.rgba.data() + offset, rgba + offset, rowBytes) != 0;
  };
  platform::FrameRows changed{0, screenPlanes.height};
  while (changed.first < changed.end && !rowDiffers(changed.first)) ++changed.first;
  while (changed.end > changed.first && !rowDiffers(changed.end - 1)) --changed.end;
  return changed;
}

}  // namespace

void ShowFrameAgain() {
  presented.showAgain = true;
}

void PresentLastFrameIfLost() {
  if (!presented.showAgain || presented.rgba.empty()) return;
  platform::PresentFrame(presented.rgba.data(), presented.width, presented.height, presented.zoom,
                         {0, presented.height});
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
  platform::FrameRows changed{0, screenPlanes.height};
  if (!presented.showAgain && SameSizeAsPresented(bytes)) {
    changed = ChangedRows(rgba);
    if (changed.first == changed.end) {
      MarkDrawPlanePresented();
      return false;
    }
  }
  // Handed over first: the copy kept for the next comparison is made while the display takes
  // the frame.
  platform::PresentFrame(rgba, screenPlanes.width, screenPlanes.height, screenPlanes.zoom, changed);
  presented.width = screenPlanes.width;
  presented.height = screenPlanes.height;
  presented.zoom = screenPlanes.zoom;
  if (presented.rgba.size() == bytes) {
    // Only the changed rows need copying; the rest are equal already.
    const std::size_t rowBytes = static_cast<std::size_t>(screenPlanes.width) * 4;
    const std::size_t from = static_cast<std::size_t>(changed.first) * rowBytes;
    const std::size_t to = static_cast<std::size_t>(changed.end) * rowBytes;
    std::memcpy(presented.rgba.data() + from, rgba + from, to - from);
  } else {
    presented.rgba.assign(rgba, rgba + bytes);
  }
  presented.showAgain = false;
  MarkDrawPlanePresented();
  return true;
}
