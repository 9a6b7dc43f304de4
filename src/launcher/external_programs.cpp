#include "launcher/external_programs.h"

bool RunProgram(const char*, const char*) {
  return false;
}  // Placeholder until it lands.

void StartPlayer() {}  // Placeholder until external programs land.

void PlacePlayerWindow() {}  // Placeholder until external programs land.

void OpenExplorer() {}  // Placeholder until external programs land.
