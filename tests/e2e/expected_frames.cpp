/*
 * Builds the reference frame by running the launcher's own start-up and one pass in this process
 * over the scripted backend, then compares a captured window against it. ExpectedFrame switches to
 * the start folder and resets both scripted and launcher state, so frames do not depend on earlier
 * calls. SlotOf counts entries in the platform's listing order.
 */
#include "expected_frames.h"

#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace e2e {

Image ExpectedFrame(const std::filesystem::path& startFolder, int pointerX, int pointerY,
                    const std::function<void()>& arrange, const std::function<void()>& inspect) {
  // The previous folder is restored even when StartUp fails, since start-up works in the current
  // folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(startFolder);
  scripted::Reset();
  ResetLauncherState();
  scripted::SetDesktopSize(1920, 1080);
  scripted::SetCursor(pointerX, pointerY);
  Image image;
  if (StartUp()) {
    if (arrange) arrange();
    RunPass();
    if (inspect) inspect();
    const scripted::Frame& frame = scripted::LastFrame();
    image.width = frame.width;
    image.height = frame.height;
    // The scripted frame holds its bottom row first; walking y downward yields an image with its
    // top row first, and only the first three bytes of each RGBA pixel are kept.
    for (int y = frame.height - 1; y >= 0; --y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::uint8_t* p = frame.rgba.data() + (std::size_t(y) * frame.width + x) * 4;
        image.rgb.insert(image.rgb.end(), p, p + 3);
      }
    }
    RunExitSteps();
  }
  std::filesystem::current_path(previous);
  return image;
}

int SlotOf(const std::filesystem::path& folder, const std::string& name) {
  int slot = 0;
  int found = 0;
  // Slots count from 1, so 0 means absent; returning false once found stops the listing early.
  platform::ListFolderEntries(folder.string().c_str(), [&](const platform::FolderEntry& entry) {
    ++slot;
    if (name == entry.name) found = slot;
    return found == 0;
  });
  return found;
}

std::vector<MarkPixel> FrameMismatches(const Image& window, const LogicalScreen& screen,
                                       const Image& expected) {
  std::vector<MarkPixel> mismatches;
  // A window too small for logical size × zoom, or a wrongly sized reference, yields one mismatch
  // at (0, 0), so the test fails instead of reading out of range.
  if (window.width < screen.width * screen.zoom || window.height < screen.height * screen.zoom ||
      expected.width != screen.width || expected.height != screen.height) {
    mismatches.push_back({0, 0, 0, true});
    return mismatches;
  }
  for (int row = 0; row < screen.height; ++row) {
    for (int x = 0; x < screen.width; ++x) {
      const unsigned want = expected.At(x, row);
      // Only the top-left device pixel of each zoom block is compared, and y is turned
      // bottom-based: on a 540-row screen, row 0 becomes y 539.
      if (window.At(x * screen.zoom, row * screen.zoom) != want) {
        mismatches.push_back({x, screen.height - 1 - row, want, true});
      }
    }
  }
  return mismatches;
}

}  // namespace e2e
