// thumbnail_grid.h — the paged grid of framed, labelled picture cells.
#pragma once

// Draws the page when thumbnailsPending asks for it.
void DrawThumbnailGrid();
void NextThumbnailPage();
void PreviousThumbnailPage();
// Decodes entry k and shows it in the picture viewer when it was accepted.
void OpenPicture(int k);
