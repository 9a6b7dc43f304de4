// gl_present.h — the GL side of the clear and of presentation.
//
// The screen planes are handed to GL once a frame as one pixel rectangle at the window's
// lower-left corner, scaled by the zoom. Called by the display window while its context is
// current; the buffer swap is the window's, passed in.
#pragma once

#include <cstdint>

// Clears the colour and depth buffers and resets the model-view matrix.
void ClearGlBuffers();
// Draws width × height RGBA pixels (bottom row first) at the zoom, then calls swapBuffers.
void PresentPixelsWithGl(const std::uint8_t* rgba, int width, int height, int zoom,
                         void (*swapBuffers)());
