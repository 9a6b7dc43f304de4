#include "display/cursor.h"

#include "display/screen_planes.h"
#include "platform/platform.h"

namespace {

// Maps offset / span of the window onto 0 … size − 1. The span is guarded: without a window
// the rectangle is empty, and a division by zero would give a value with no integer.
int MapToLogical(int offset, int span, int size) {
  if (span <= 0 || size <= 0) return 0;
  const float value =
      static_cast<float>(offset) / static_cast<float>(span) * static_cast<float>(size);
  if (value < 0.0f) return 0;
  if (value > static_cast<float>(size - 1)) return size - 1;
  return static_cast<int>(value);
}

}  // namespace

bool KeyDown(int virtualKey) {
  return platform::KeyDown(virtualKey);
}

int CursorLogicalX() {
  const platform::ScreenPoint cursor = platform::CursorPosition();
  const platform::ScreenRect window = platform::DisplayWindowRect();
  return MapToLogical(cursor.x - window.left, window.right - window.left, screenPlanes.width);
}

int CursorLogicalY() {
  const platform::ScreenPoint cursor = platform::CursorPosition();
  const platform::ScreenRect window = platform::DisplayWindowRect();
  return MapToLogical(window.bottom - cursor.y, window.bottom - window.top, screenPlanes.height);
}
