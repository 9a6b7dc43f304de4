// picture_view.h — the decoded picture, enlarged or reduced around the cursor.
//
// Redrawn from scratch on every pass while pictureShown is 1: samples every zoomStep source
// pixels as 2 × 2 blocks from an origin that follows the cursor with the pan gain (0, 3 or
// 9). Stamps no ids, so any click on it finds none.
#pragma once

// Clears, samples the picture buffer at the cursor and saves the screen.
void DrawPictureView();
