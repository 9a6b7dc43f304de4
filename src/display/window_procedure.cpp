#include "display/window_procedure.h"

#include "display/frame_presentation.h"
#include "state/launcher_state.h"

void DisplayWindowProc(const platform::WindowMessage& message) {
  // The window is not destroyed here: it stays until the process ends.
  if (message.closeRequested) launcherState.quitRequested = 1;
  if (message.activeState >= 0) launcherState.windowActive = message.activeState;
  if (message.showAgain) ShowFrameAgain();
}
