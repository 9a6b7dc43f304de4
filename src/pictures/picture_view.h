// picture_view.h — the decoded picture, enlarged or reduced around the cursor.
#pragma once

// Clears, samples the picture buffer at the cursor and saves the screen.
void DrawPictureView();
