#include "browse/list_view.h"

int nameCutLength = 9;

void DrawListView() {}  // Placeholder until the list view lands.
