// gl_setup.h — the fixed GL state of the display window's context.
//
// Called by the display window once its new context is current, in this order:
// SetUpProjection, then SetUpGlState (which uploads the cube textures first). Plain OpenGL 1.1
// and GLU. The one place outside the launcher's own layers that reads the launcher's record
// and the world's texture table.
#pragma once

// Viewport and projection; the size is accepted and not used (the viewport is fixed).
void SetUpProjection(int width, int height);
// Uploads the cube textures and sets the fixed state; returns true.
bool SetUpGlState();
// Seven bitmaps of the world's texture table (slots 1200–1206) as GL textures, into the
// first seven of the 32 names generated into launcherState.textureNames (or, newNames false,
// the names generated there before, in the same context); returns true.
bool UploadCubeTextures(bool newNames = true);
