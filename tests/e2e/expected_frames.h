// expected_frames.h — whole frames the program must show, drawn by the portable code.
//
// The launcher's own start-up and passes run in the test process over the scripted backend,
// on the same folder and with the pointer at the same place; what they present is the frame
// the real window must show, pixel for pixel at its zoom.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "expected_marks.h"
#include "x_image.h"

namespace e2e {

// Starts up in startFolder on a 1920 × 1080 desktop with the pointer at (pointerX, pointerY),
// lets arrange change the launcher's state, then runs one pass and returns its frame (logical
// size, top row first); inspect may look at the planes after that pass.
Image ExpectedFrame(const std::filesystem::path& startFolder, int pointerX, int pointerY,
                    const std::function<void()>& arrange = {},
                    const std::function<void()>& inspect = {});

// Slot of the entry with this name in the folder's listing (the platform's order); 0 if none.
int SlotOf(const std::filesystem::path& folder, const std::string& name);

// Logical pixels where the window differs from the expected frame.
std::vector<MarkPixel> FrameMismatches(const Image& window, const LogicalScreen& screen,
                                       const Image& expected);

}  // namespace e2e
