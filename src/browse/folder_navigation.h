// folder_navigation.h — moving into and out of folders from the list view.
#pragma once

// A click on list row k: selects it, or opens the selected folder.
void ClickListRow(int k);
