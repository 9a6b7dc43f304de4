#include "browse/folder_navigation.h"

void ListFolder() {}  // Placeholder until folder listing lands.

void RelistFolder() {}  // Placeholder until folder listing lands.

void ClickListRow(int) {}  // Placeholder until folder navigation lands.
