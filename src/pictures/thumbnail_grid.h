// thumbnail_grid.h — the paged grid of framed, labelled picture cells.
//
// Drawn only on request (thumbnailsPending): the folder is listed again, every BMP and JPEG
// of the page is decoded and drawn reduced, with id 4000 + its entry number, and the image
// is saved; in between, the saved plane and the pick plane hold the grid.
//
// The cells are decoded by worker threads (thumbnail_cells.h), reading only the rows a cell
// shows, and kept in a cache keyed by each file's identity, so a page seen before is drawn
// from memory. The main thread walks the page in order exactly as a decode of each whole
// file would: the same flags, sizes, count, pixels and ids. Once a page is drawn, idle
// workers decode the next page and then the previous one.
#pragma once

// Draws the page when thumbnailsPending asks for it.
void DrawThumbnailGrid();
// Moves firstThumbnail one page on or back (not aligned to pages) and asks for a redraw.
void NextThumbnailPage();
void PreviousThumbnailPage();
// Decodes entry k and shows it in the picture viewer when it was accepted.
void OpenPicture(int k);
