// thumbnail_grid.h — the paged grid of framed, labelled picture cells.
//
// Drawn only on request (thumbnailsPending): the folder is listed again, every BMP and JPEG
// of the page is decoded and drawn reduced, with id 4000 + its entry number, and the image
// is saved; in between, the saved plane and the pick plane hold the grid.
//
// The cells are decoded by worker threads (thumbnail_cells.h), reading only the rows a cell
// shows, and kept in a cache keyed by each file's identity, so a page seen before is drawn
// from memory. While cells are still decoding, the page is shown at once with its frames and
// labels and again as pictures arrive (at most once a refresh), and the window stays answered
// (display/window_answer.h); Escape or the close box ends the wait. Once every cell is there,
// the main thread walks the page in order and records each cell as a decode of the whole file
// would: the same flags, sizes, count, ids and drawn pixels. The picture buffer is not
// written: it keeps the last picture opened, and the viewer has the page's last decoded
// picture decoded into it before it reads it (TextureLoader::FillBufferWithDescribed). Once a
// page is drawn, idle workers decode the next page and then the previous one.
#pragma once

// Draws the page when thumbnailsPending asks for it.
void DrawThumbnailGrid();
// Has the folder listed and the workers look up and decode the page from entry first before
// it is drawn: called before the pause that comes between showing the grid and drawing it, so
// that the pause is spent listing and decoding. The drawing takes the listing over if it is of
// the same folder, and the page's work if it asks for the same files.
void AskForThumbnailPageEarly(int first);
// Moves firstThumbnail one page on or back (not aligned to pages) and asks for a redraw.
void NextThumbnailPage();
void PreviousThumbnailPage();
// Forgets the page on screen and drops any decode ahead (a new page, a new start).
void ForgetShownPage();
// Once a pass: while the grid is on screen, decodes the picture of the cell the pointer rests
// on ahead of a click (decode_ahead.h), holding back the prefetch meanwhile.
void DecodeAheadUnderPointer();
// Decodes entry k (on a worker, the window answered meanwhile; taken from the decode ahead
// where it has it) and shows it in the picture viewer when it was accepted. While the decode
// is awaited, the cell's samples are shown enlarged where the picture will stand.
void OpenPicture(int k);
