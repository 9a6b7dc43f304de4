// list_view.h — the browsed folder as columns of coloured, clickable names.
#pragma once

// Characters to which names are cut; the list view and the thumbnail labels both set it.
extern int nameCutLength;

// Clears, draws every visible row with id 12000 + slot, and saves the screen.
void DrawListView();
