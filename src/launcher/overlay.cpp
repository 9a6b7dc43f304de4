/*
 * Draws the yellow text laid over each view: the title, then either the list view's buttons and
 * current folder or the shown picture's name and size, and the key notice last. Each Format call
 * sets the text that the DrawYellow after it places.
 */
#include "launcher/overlay.h"

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "display/text.h"
#include "state/launcher_state.h"

namespace {

struct OverlayButton {
  const char* label;
  int xOffset;
  ElementId id;
};

constexpr OverlayButton kOverlayButtons[] = {
    {"THUMBNAILS", 260, kThumbnailsButtonId},
    {"BRACERSL", 320, kPageBackButtonId},
    {"BRACERSR", 360, kPageOnButtonId},
    {"CENTER", 402, kCenterButtonId},
};

constexpr char kNotice[] =
    "Esc quits   T list or grid   F5 F6 F8 size   F7 explorer   1-6 zoom   0 hides this";

void DrawYellow(int x, int y) {
  DrawText(x, y, 255, 255, 0);
}

}  // namespace

// For example, height 960 at zoom 1 with windowY 200 on a 1080-row desktop gives a bottom of 1160,
// so y becomes 14 + 80 = 94; the zoom test keeps the division from dividing by zero.
int NoticeLineY() {
  const int zoom = screenPlanes.zoom;
  const int windowBottom = screenPlanes.height * zoom + launcherState.windowY;
  int y = 14;
  if (windowBottom > launcherState.desktopHeight && zoom > 0) {
    y += (windowBottom - launcherState.desktopHeight) / zoom;
  }
  return y;
}

void DrawOverlay() {
  const LauncherState& state = launcherState;
  const int top = screenPlanes.height;
  FormatText("TUNDRALUX");
  DrawYellow(state.panX + 12, state.panY + top - 11);
  // The list view's captions move with panX and panY, while the picture's captions sit at fixed
  // rows.
  if (state.pictureShown == 0) {
    for (const OverlayButton& button : kOverlayButtons) {
      DrawLabelButton(button.label, button.xOffset, button.id);
    }
    FormatTextKeepingEnd(state.currentFolder);
    DrawYellow(state.panX + 12, state.panY + top - 21);
  } else {
    FormatTextKeepingEnd(EntryName(launcherState.shownEntry));
    DrawYellow(12, top - 22);
    FormatText("%dx%d", static_cast<int>(state.currentPicture.width),
               static_cast<int>(state.currentPicture.height));
    DrawYellow(12, top - 30);
  }
  FormatText("%s", kNotice);
  DrawYellow(12, NoticeLineY());
}
