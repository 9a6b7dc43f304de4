// world_state.h — the tile-based game's world state, created at start-up, released at exit.
#pragma once

#include "world/texture_slot.h"

// Creates and fills every table; always returns 1.
int InitialiseWorld();
// Releases the screen planes and then every world table.
void ReleaseWorld();
// The world view's depth buffer of width × height floats (start-up sizes it).
void AllocateDepthBuffer(int width, int height);
// Slot index of the bitmap table, or none while the table does not exist or the index is
// outside it. The window's GL set-up uploads slots 1200–1206 from here.
const TextureSlot* FindTextureSlot(int index);
