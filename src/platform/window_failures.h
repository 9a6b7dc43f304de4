// window_failures.h — the boxes every backend shows when the display window cannot be made or
// unmade, as one table.
//
// A failure while opening is shown under "ERROR", one while closing under "SHUTDOWN ERROR";
// the texts are the same on every platform, so a backend names the step that failed and never
// writes a text itself. Portable: built on ShowMessageBox and CloseDisplayWindow.
#pragma once

namespace platform {

enum class WindowFailure {
  // Opening, in the order the steps run.
  registerClass,
  windowCreation,
  deviceContext,
  findPixelFormat,
  setPixelFormat,
  renderingContext,
  activateContext,
  initialisation,
  // Closing.
  releaseContexts,
  releaseRenderingContext,
  releaseDeviceContext,
  releaseWindow,
  unregisterClass,
};

// Shows the failure's box and returns once it is dismissed.
void ReportWindowFailure(WindowFailure failure);
// A failure from the window's creation on: tears down first, then reports, so that no
// half-made window stays on screen while the box is up. Returns false for the caller.
bool FailOpening(WindowFailure failure);
// Full screen was refused: asks whether to go on in a window. A "no" is followed by the box
// saying the program will close; the result is true to go on.
bool AcceptWindowedInstead();

}  // namespace platform
