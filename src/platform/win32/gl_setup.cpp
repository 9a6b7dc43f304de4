#include "platform/win32/gl_setup.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "state/launcher_state.h"
#include "world/world_state.h"

namespace {

constexpr int kFirstCubeSlot = 1200;
constexpr int kCubeTextureCount = 7;

}  // namespace

void SetUpProjection(int, int) {
  // The interface is drawn as one pixel rectangle, so the viewport does not follow the window.
  glViewport(0, 0, 320, 240);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Aspect and near plane are single-precision values widened to double.
  gluPerspective(45.0, static_cast<double>(4.0f / 3.0f), static_cast<double>(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

bool SetUpGlState() {
  UploadCubeTextures();
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(1.0f, 0.0f, 0.9f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return true;
}

bool UploadCubeTextures(bool newNames) {
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  GLuint names[32] = {};
  if (newNames) {
    glGenTextures(32, names);
    for (int i = 0; i < 32; ++i) launcherState.textureNames[i] = names[i];
  } else {
    for (int i = 0; i < 32; ++i) names[i] = static_cast<GLuint>(launcherState.textureNames[i]);
  }
  // Rows of the bitmaps are packed (width × 3 bytes), not padded to four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < kCubeTextureCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // A slot not there yet, or empty, gives a texture of size 0.
    const TextureSlot* slot = FindTextureSlot(kFirstCubeSlot + i);
    const bool sized = slot != nullptr && slot->width > 0 && slot->height > 0;
    glTexImage2D(GL_TEXTURE_2D, 0, 3, sized ? slot->width : 0, sized ? slot->height : 0, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, sized ? slot->pixels.get() : nullptr);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return true;
}
