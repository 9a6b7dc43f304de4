#include "world/world_state.h"

#include "display/screen_planes.h"

int InitialiseWorld() {
  return 1;
}  // Placeholder until the world state lands.

void ReleaseWorld() {
  ReleaseScreenPlanes();
}  // Placeholder: only the planes until then.

void AllocateDepthBuffer(int, int) {}  // Placeholder until the world state lands.

const TextureSlot* FindTextureSlot(int) {
  return nullptr;
}  // Placeholder until the world lands.
