#include "pictures/thumbnail_grid.h"

void DrawThumbnailGrid() {}  // Placeholder until the thumbnail grid lands.

void NextThumbnailPage() {}  // Placeholder until the thumbnail grid lands.

void PreviousThumbnailPage() {}  // Placeholder until the thumbnail grid lands.

void OpenPicture(int) {}  // Placeholder until the thumbnail grid lands.
