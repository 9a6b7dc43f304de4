// folder_listing.h — the one owner of the browsed folder's listing.
//
// Every listing of the launcher (start-up, the re-list key, the view switches, the grid's
// redraw, the folder moves) asks here. The folder is read on a thread of its own while the
// window stays answered, so a folder on a slow or hung network share never freezes the window,
// and the entry table is filled only with a complete listing: what is drawn is always one
// whole listing. The working directory is never changed: the folder is read by its path.
#pragma once

// Lists currentFolder into the entry table; when it cannot be entered (gone, not a folder, no
// permission to pass), the start directory instead, while currentFolder keeps its path. The
// table is left as it was when the program is asked to end before the listing is complete.
void RelistFolder();
// Begins that listing now, before a pause after which RelistFolder is called (the grid's, after
// T or a page turn): the RelistFolder that asks for the same folders takes it over, so the
// pause is spent reading the folder. Any other RelistFolder drops it and reads afresh.
void ListFolderAhead();

// The folder the entry table's names were read from: currentFolder, or the start directory
// when currentFolder could not be entered. Files of the listing are read from here.
const char* ListedFolder();
