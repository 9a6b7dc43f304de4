// folder_navigation.cpp — listing the browsed folder and moving into and out of folders.
//
// The working directory is the start directory except while a listing runs: RelistFolder
// makes currentFolder current, lists it and makes the start directory current again. A folder
// that cannot be made current is not an error: the listing is then of the start directory,
// while currentFolder keeps the new path (".." still leads back from there).
#include "browse/folder_navigation.h"

#include <cstring>

#include "browse/entry_table.h"
#include "browse/folder_path.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/pauses.h"

namespace {

// Copies a name into its slot, cut to what the slot holds (a 255-byte name fits whole).
void StoreName(char (&slot)[kEntryNameSize], const char* name) {
  std::size_t length = 0;
  while (length < kEntryNameSize - 1 && name[length] != '\0') length += 1;
  std::memcpy(slot, name, length);
  slot[length] = '\0';
}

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

void ListFolder() {
  int stored = 0;
  platform::ListWorkingDirectory([&stored](const platform::FolderEntry& entry) {
    if (stored >= kMaxEntries) return false;
    stored += 1;
    StoreName(entryTable.names[stored], entry.name);
    entryTable.kinds[stored] = entry.plainFolder ? kEntryFolder : kEntryOther;
    return stored < kMaxEntries;
  });
  entryTable.count = stored;
}

void RelistFolder() {
  platform::SetWorkingDirectory(launcherState.currentFolder);
  ListFolder();
  platform::SetWorkingDirectory(launcherState.startDirectory);
}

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
