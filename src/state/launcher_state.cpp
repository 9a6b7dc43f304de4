/*
 * Keeps the launcher's single global record; each view switch sets listShown, pictureShown and
 * thumbnailsPending together, so exactly one view holds afterwards.
 */
#include "state/launcher_state.h"

LauncherState launcherState;

void ResetLauncherState() {
  launcherState = LauncherState{};
}

void ShowListView() {
  launcherState.listShown = 1;
  launcherState.pictureShown = 0;
  launcherState.thumbnailsPending = 0;
}

void ShowThumbnailGrid() {
  launcherState.listShown = 0;
  launcherState.pictureShown = 0;
  launcherState.thumbnailsPending = 1;
}

bool GridShown() {
  return launcherState.listShown == 0 && launcherState.pictureShown == 0;
}
