// folder_navigation.h — listing the browsed folder and moving into and out of folders.
#pragma once

// Lists the working directory into the entry table.
void ListFolder();
// Makes currentFolder the working directory, lists it, and makes startDirectory current again.
void RelistFolder();
// A click on list row k: selects it, or opens the selected folder.
void ClickListRow(int k);
