#include "platform/win32/gl_present.h"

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
  // Mesa keeps a copy of each of the last four rectangles drawn with plain unpacking, with a
  // texture of it, in case the same image is drawn again: 66 MB at 1920 x 1080, and a copy of
  // every frame, for nothing, since an unchanged frame is never handed over. Unpacking that
  // skips pixels turns the copies off, so the rectangle is given as starting one pixel before
  // the plane with that pixel skipped: the same bytes are read, and nothing before the plane.
  // The skip is undone at once; the texture uploads unpack from the start of their images.
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
  const auto start = reinterpret_cast<std::uintptr_t>(rgba) - 4;
  // No raster position is set: the rectangle starts at the window's lower-left corner.
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, reinterpret_cast<const void*>(start));
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  swapBuffers();
  glEnable(GL_TEXTURE_2D);
}
