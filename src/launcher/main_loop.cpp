#include "launcher/main_loop.h"

#include <algorithm>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/folder_navigation.h"
#include "browse/list_view.h"
#include "display/cursor.h"
#include "display/element_ids.h"
#include "display/frame_presentation.h"
#include "display/window_answer.h"
#include "display/window_procedure.h"
#include "launcher/external_programs.h"
#include "launcher/overlay.h"
#include "launcher/startup.h"
#include "pictures/decode_ahead.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/pauses.h"
#include "state/window_modes.h"

namespace {

using namespace platform;

LauncherState& state = launcherState;

// ---- Data of the bindings ----

struct ZoomStepKey {
  int key;
  float zoomStep;
};
constexpr ZoomStepKey kZoomStepKeys[] = {
    {kKey0 + 1, 1.0f}, {kKey0 + 2, 2.0f}, {kKey0 + 3, 3.0f},
    {kKey0 + 4, 4.0f}, {kKey0 + 5, 0.5f}, {kKey0 + 6, 0.25f},
};

struct PanGainKey {
  int key;
  int panGain;
};
constexpr PanGainKey kPanGainKeys[] = {{kKey0 + 7, 0}, {kKey0 + 8, 3}, {kKey0 + 9, 9}};

constexpr int kListScrollLimit = kMaxEntries;
constexpr int kListScrollPage = 24;

// ---- Helpers ----

// Whether this pass found a key or button of a binding held (a pass that did runs again).
bool bindingHeld = false;

bool Held(int key) {
  const bool held = ::KeyDown(key);
  bindingHeld = bindingHeld || held;
  return held;
}

void ResetPan() {
  state.panX = state.panY = 0;
}

// A pause after a listing: none once the program was asked to end while the folder was read.
void PauseUnlessEnding(int milliseconds) {
  if (state.quitRequested == 0) Pause(milliseconds);
}

void PlaySelectedEntry() {
  StartPlayer();
  PlacePlayerWindow();
}

// ---- The steps of one pass ----

void PageOnKey() {
  ResetPan();
  NextThumbnailPage();
}

void PageBackKey() {
  ResetPan();
  PreviousThumbnailPage();
}

void DrawPendingGrid() {
  KeepPrefetchCurrent();
  if (state.thumbnailsPending == 1) DrawThumbnailGrid();
}

void ClickSelectedFileRow() {
  if (state.listShown == 1 && EntryIsFile(state.selectedEntry) &&
      PickIdUnderCursor() == kListRowIdBase + state.selectedEntry) {
    PlaySelectedEntry();
  }
}

void PlayKey() {
  if (state.listShown == 1 && EntryIsFile(state.selectedEntry)) PlaySelectedEntry();
}

void ClickInGrid() {
  if (!GridShown()) return;
  const ElementId id = PickIdUnderCursor();
  if ((id == 0 && CursorLogicalY() < screenPlanes.height - 30) || id == kThumbnailsButtonId) {
    ShowListView();
    RelistFolder();
    PauseUnlessEnding(pause_ms::kClick);
  } else if (id == kPageBackButtonId) {
    PageBackKey();
    Pause(pause_ms::kClick);
  } else if (id == kPageOnButtonId) {
    PageOnKey();
    Pause(pause_ms::kClick);
  }
}

void ClickInViewer() {
  if (state.pictureShown != 1) return;
  ShowThumbnailGrid();
  RelistFolder();
  AskForThumbnailPageEarly(state.firstThumbnail);
  PauseUnlessEnding(pause_ms::kClick);
}

void ClickInList() {
  if (state.listShown != 1) return;
  const ElementId id = PickIdUnderCursor();
  if (id == kThumbnailsButtonId) {
    ShowThumbnailGrid();
    RelistFolder();
    state.firstThumbnail = state.selectedEntry;
    ResetPan();
    AskForThumbnailPageEarly(state.firstThumbnail);
    PauseUnlessEnding(pause_ms::kClick);
  } else if (id == kCenterButtonId) {
    state.panX = screenPlanes.width / 3;
    state.panY = -(screenPlanes.height / 5);
    Pause(pause_ms::kClick);
  }
}

void ToggleListAndGrid() {
  if (state.listShown == 1 || state.pictureShown == 1) {
    ShowThumbnailGrid();
    // The page from the selected entry is drawn after the pause; it is decoded during it.
    AskForThumbnailPageEarly(state.selectedEntry);
  } else {
    ShowListView();
  }
  Pause(pause_ms::kViewToggle);
  state.firstThumbnail = state.selectedEntry;
  ResetPan();
}

void DrawShownList() {
  if (state.listShown == 1) DrawListView();
}

void DrawShownPicture() {
  if (state.pictureShown == 1) DrawPictureView();
}

void ClickElement() {
  const ElementId id = PickIdUnderCursor();
  if (id == 0) return;
  if (id >= kThumbnailIdBase && id < kThumbnailIdEnd && GridShown()) {
    OpenPicture(id - kThumbnailIdBase);
  }
  if (id >= kListRowIdBase && id < kListRowIdEnd && state.listShown == 1) {
    ClickListRow(id - kListRowIdBase);
  }
}

void DrawCrosshairIfShown() {
  if (textureLoader.overlayShown == 1) DrawCrosshair();
}

void DrawOverlayIfShown() {
  if (textureLoader.overlayShown == 1) DrawOverlay();
}

void MoveLauncherWindow() {
  if (screenPlanes.width != 1280) return;
  const ScreenPoint cursor = CursorPosition();
  MoveDisplayWindow(cursor.x, cursor.y, screenPlanes.width * screenPlanes.zoom,
                    screenPlanes.height * screenPlanes.zoom);
  ShowSystemCursor(false);
  state.windowX = cursor.x;
  state.windowY = cursor.y;
}

// The window goes at once: the end of the program may still wait a moment for a worker's read
// on a slow share.
void RequestQuit() {
  state.quitRequested = 1;
  WithdrawDisplayWindow();
}

void RelistIfAsked() {
  if (Held(kKeyR) || state.relistPending == 1) {
    RelistFolder();
    state.relistPending = 0;
  }
}

void PanOverlayToCursor() {
  state.panX = CursorLogicalX();
  state.panY = CursorLogicalY() - screenPlanes.height;
}

void SwitchToHalfDesktop() {
  SwitchWindowMode(1);
}
void SwitchTo1280x960() {
  SwitchWindowMode(0);
}
void SwitchToWholeDesktop() {
  SwitchWindowMode(2);
}

void ScrollBackOne() {
  if (state.listScroll > 0) state.listScroll -= 1;
}

void ScrollOnOne() {
  if (state.listScroll < kListScrollLimit) state.listScroll += 1;
}

void ScrollBackPage() {
  state.listScroll = std::max(state.listScroll - kListScrollPage, 0);
}

// Lowered to the last entry, but never below 0 (an empty folder) nor past the table.
void ScrollOnPage() {
  const int last = std::clamp(entryTable.count - 1, 0, kListScrollLimit);
  state.listScroll = std::min(state.listScroll + kListScrollPage, last);
  state.listScroll = std::clamp(state.listScroll, 0, kListScrollLimit);
}

void ApplyDigitKeys() {
  for (const ZoomStepKey& binding : kZoomStepKeys) {
    if (Held(binding.key)) textureLoader.zoomStep = binding.zoomStep;
  }
  for (const PanGainKey& binding : kPanGainKeys) {
    if (Held(binding.key)) textureLoader.panGain = binding.panGain;
  }
}

void ToggleOverlay() {
  textureLoader.overlayShown = textureLoader.overlayShown == 0 ? 1 : 0;
}

// Whether this pass handed a frame to the window; a pass that did not is paced.
bool framePresented = false;
// Whether this pass took a window message, whose effect the next pass shows.
bool messageTaken = false;

void PresentIfNew() {
  framePresented = PresentScreen();
}

void DrainMessages() {
  while (PumpMessages()) messageTaken = true;
}

void CountFrame() {
  state.frameCounter += 1;
}

// ---- The pass, in order ----

// A step runs when its key is held (or its other key), with its extra key held too; a step
// without a key runs on every pass and tests its own conditions.
struct Trigger {
  int key = 0;
  int orKey = 0;
  int withKey = 0;
};

struct PassStep {
  Trigger trigger;
  void (*action)();
  int pauseAfter;  // ms slept after the action; pauses that depend on the outcome sit inside
};

constexpr PassStep kPassSteps[] = {
    {{kKeyRightBracket}, PageOnKey, 0},                               // 1
    {{kKeyLeftBracket}, PageBackKey, 0},                              // 2
    {{}, DrawPendingGrid, 0},                                         // 3
    {{}, DecodeAheadUnderPointer, 0},                                 // (a resting pointer)
    {{kKeyRightButton}, ClickSelectedFileRow, 0},                     // 4
    {{kKeyP}, PlayKey, 0},                                            // 5
    {{kKeyRightButton}, ClickInGrid, 0},                              // 6
    {{kKeyRightButton}, ClickInViewer, 0},                            // 7
    {{kKeyRightButton}, ClickInList, 0},                              // 8
    {{kKeyMiddleButton, kKeyT}, ToggleListAndGrid, 0},                // 9
    {{}, DrawShownList, 0},                                           // 10
    {{}, DrawShownPicture, 0},                                        // 11
    {{kKeyRightButton}, ClickElement, 0},                             // 12
    {{}, RestoreScreen, 0},                                           // 13
    {{}, DrawCrosshairIfShown, 0},                                    // 14
    {{}, DrawOverlayIfShown, 0},                                      // 15
    {{}, PresentIfNew, 0},                                            // 16
    {{kKeyM}, MoveLauncherWindow, 0},                                 // 17
    {{kKeyEscape}, RequestQuit, 0},                                   // 18
    {{}, RelistIfAsked, 0},                                           // 19
    {{kKeyN}, PanOverlayToCursor, 0},                                 // 20
    {{kKeyF5}, SwitchToHalfDesktop, 0},                               // 21
    {{kKeyF6}, SwitchTo1280x960, 0},                                  // 22
    {{kKeyF8}, SwitchToWholeDesktop, 0},                              // 23
    {{kKeyF7}, OpenExplorer, pause_ms::kExplorer},                    // 24
    {{kKeyComma}, ScrollBackOne, pause_ms::kScroll},                  // 25
    {{kKeyFullStop}, ScrollOnOne, pause_ms::kScroll},                 // 26
    {{kKeyComma, 0, kKeyShift}, ScrollBackPage, pause_ms::kScroll},   // 27
    {{kKeyFullStop, 0, kKeyShift}, ScrollOnPage, pause_ms::kScroll},  // 28
    {{}, ApplyDigitKeys, 0},                                          // 29, 30
    {{kKey0}, ToggleOverlay, pause_ms::kOverlayToggle},               // 31
    {{}, DrainMessages, 0},                                           // 32
    {{}, CountFrame, 0},                                              // 33
};

bool Triggered(const Trigger& trigger) {
  if (trigger.key == 0) return true;
  const bool held = Held(trigger.key) || (trigger.orKey != 0 && Held(trigger.orKey));
  return held && (trigger.withKey == 0 || Held(trigger.withKey));
}

}  // namespace

PassOutcome RunPass() {
  BeginInputPass();
  framePresented = false;
  messageTaken = false;
  bindingHeld = false;
  const bool gridDrawn = state.thumbnailsPending == 1;
  for (const PassStep& step : kPassSteps) {
    if (!Triggered(step.trigger)) continue;
    step.action();
    if (step.pauseAfter > 0) Pause(step.pauseAfter);
  }
  PassOutcome outcome;
  outcome.presented = framePresented;
  outcome.quiet = !framePresented && !messageTaken && !bindingHeld && !gridDrawn;
  return outcome;
}

std::chrono::steady_clock::time_point NextPassDue() {
  return DecodeAheadDue();
}

void RunMainLoop() {
  while (state.quitRequested == 0) {
    const PassOutcome pass = RunPass();
    if (state.quitRequested != 0) break;
    // The next pass would change nothing until something new comes: wait for it.
    if (pass.quiet) WaitForNews(NextPassDue());
    // Where presenting waits for the display it paces the loop; a pass that presented nothing,
    // or whose present returned at once, waits for the next refresh instead of running again.
    if (!pass.presented || !PresentWaitsForRefresh()) WaitForNextRefresh();
  }
}

void AnswerWhileWaiting(bool drawingChanged) {
  if (drawingChanged) {
    // What the view has drawn so far, under the crosshair and the overlay as a pass shows it.
    SaveScreen();
    DrawCrosshairIfShown();
    DrawOverlayIfShown();
    PresentScreen();
  }
  DrainMessages();
  PresentLastFrameIfLost();
  if (::KeyDown(kKeyEscape)) RequestQuit();
}

bool PumpMessages() {
  WindowMessage message;
  if (!TakeWindowMessage(message)) return false;
  DisplayWindowProc(message);
  return true;
}

void SwitchWindowMode(int mode) {
  const WindowModeSetting& setting = WindowModeOf(mode);
  ReadDesktopAgain();  // a monitor changed meanwhile takes effect here
  const ScreenSize desktop = DesktopSize();
  state.desktopWidth = desktop.width;
  state.desktopHeight = desktop.height;
  state.windowMode = mode;
  const LogicalSize size = LogicalSizeOf(mode, desktop.width, desktop.height);
  ResizeScreenPlanes(size.width, size.height);
  screenPlanes.zoom = setting.zoom;
  CloseDisplayWindow();
  OpenLauncherWindow();
  state.thumbnailCellWidth = state.thumbnailCellHeight = setting.thumbnailCell;
  textureLoader.zoomStep = setting.zoomStep;
  state.panX = state.panY = state.windowX = state.windowY = 0;
  if (GridShown()) state.thumbnailsPending = 1;
}
