// folder_navigation.cpp — moving into and out of folders.
//
// A folder that cannot be entered is not an error: the listing is then of the start directory,
// while currentFolder keeps the new path (".." still leads back from there).
#include "browse/folder_navigation.h"

#include <cstring>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/folder_path.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/pauses.h"

namespace {

// After a move the new folder is shown from its first entry, and listed once more at the end
// of the pass.
void ShowMovedFolder() {
  RelistFolder();
  launcherState.selectedEntry = 1;
  launcherState.listShown = 1;
  launcherState.relistPending = 1;
  platform::Pause(pause_ms::kFolderMove);
}

void LeaveFolder() {
  LeaveFolderPath(launcherState.currentFolder);
  ShowMovedFolder();
}

// A path that would outgrow currentFolder is refused: the user stays where they are.
void EnterFolder(const char* name) {
  if (!EnterFolderPath(launcherState.currentFolder, sizeof launcherState.currentFolder, name)) {
    return;
  }
  ShowMovedFolder();
}

}  // namespace

void ClickListRow(int k) {
  if (k != launcherState.selectedEntry) {
    launcherState.selectedEntry = k;
    platform::Pause(pause_ms::kClick);
    return;
  }
  // Only a listed folder opens; a stale id above the listing has no entry behind it.
  if (k < 1 || k > entryTable.count || entryTable.kinds[k] != kEntryFolder) return;
  const char* name = entryTable.names[k];
  if (std::strcmp(name, "..") == 0) {
    LeaveFolder();
  } else if (std::strcmp(name, ".") != 0) {
    EnterFolder(name);
  }
  platform::Pause(pause_ms::kRowOpen);
}
