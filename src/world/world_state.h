// world_state.h — the tile-based game's world state, created at start-up, released at exit.
#pragma once

// Creates and fills every table; always returns 1.
int InitialiseWorld();
// Releases the screen planes and then every world table.
void ReleaseWorld();
// The world view's depth buffer of width × height floats (start-up sizes it).
void AllocateDepthBuffer(int width, int height);
