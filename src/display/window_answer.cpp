/*
 * Holds the one installed answer and runs it between wait steps; any wait ends early once
 * quitRequested is nonzero.
 */
#include "display/window_answer.h"

#include "state/launcher_state.h"

namespace {

WindowAnswer installedAnswer = nullptr;

}  // namespace

void SetWindowAnswer(WindowAnswer answer) {
  installedAnswer = answer;
}

bool AnswerWindow(bool drawingChanged) {
  if (installedAnswer != nullptr) installedAnswer(drawingChanged);
  return launcherState.quitRequested == 0;
}

bool WaitAnswered(const std::function<WaitStep()>& step) {
  for (;;) {
    const WaitStep seen = step();
    if (seen == WaitStep::ended) return true;
    // A drawn step passes true, so the answer shows the new drawing.
    if (!AnswerWindow(seen == WaitStep::drawn)) return false;
  }
}
