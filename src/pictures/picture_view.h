// picture_view.h — the decoded picture, enlarged or reduced around the cursor.
//
// Redrawn from scratch on every pass while pictureShown is 1: samples every zoomStep source
// pixels as 2 × 2 blocks from an origin that follows the cursor with the pan gain (0, 3 or
// 9). Stamps no ids, so any click on it finds none.
#pragma once

#include <cstdint>

// Where the viewer puts a width × height picture's lower-left block at the present cursor,
// with that step and pan gain.
struct PictureOrigin {
  int x;
  int y;
};
PictureOrigin PictureOriginAtCursor(std::uint32_t width, std::uint32_t height, float step,
                                    int gain);
// Whether the viewer walks the picture at all with this step.
bool ViewerStepWalks(float step);

// Clears, samples the picture buffer at the cursor and saves the screen.
void DrawPictureView();
