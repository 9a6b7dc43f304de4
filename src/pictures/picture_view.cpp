#include "pictures/picture_view.h"

void DrawPictureView() {}  // Placeholder until the picture viewer lands.
