#include "state/launcher_state.h"

LauncherState launcherState;

void ResetLauncherState() {
  launcherState = LauncherState{};
}
