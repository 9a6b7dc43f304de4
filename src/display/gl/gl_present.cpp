#include "display/gl/gl_present.h"

#include <GL/gl.h>

void ClearGlBuffers() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}

void PresentPixelsWithGl(const std::uint8_t* rgba, int width, int height, int zoom,
                         void (*swapBuffers)()) {
  // Texturing would otherwise take part in the pixel transfer.
  glDisable(GL_TEXTURE_2D);
  // Other zooms keep the pixel zoom as it was.
  if (zoom >= 1 && zoom <= 5) {
    glPixelZoom(static_cast<float>(zoom), static_cast<float>(zoom));
  }
  // No raster position is set: the rectangle starts at the window's lower-left corner.
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  swapBuffers();
  glEnable(GL_TEXTURE_2D);
}
