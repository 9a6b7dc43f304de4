// overlay.h — the yellow title, buttons, caption and notice line drawn over every view.
#pragma once

// Draws the overlay into the draw plane (after the restore, so it is never saved).
void DrawOverlay();
// Row of the notice line: 14 above the window's bottom, raised by the part of the window
// that hangs below the desktop's bottom edge.
int NoticeLineY();
