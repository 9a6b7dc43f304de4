// main_loop.h — the launcher's whole control flow after start-up.
//
// Each pass polls the bindings in a fixed order (each step reads its keys afresh), resolves a
// right click by the ElementId under the cursor, lets the shown view redraw, restores the
// saved view image, draws the crosshair and the overlay, presents, and drains the window's
// messages. The pauses after actions are the only repeat control for held keys.
#pragma once

#include <chrono>

// Runs passes until quitRequested is 1 (tested before each pass). A pass that presented nothing
// new is followed by a wait for the display's next refresh. A quiet pass is followed by a rest
// until input, a window message, a task's end or the next deadline (NextPassDue): the pass
// after it would change no record and no pixel, so passes resume only when one could.
void RunMainLoop();

struct PassOutcome {
  bool presented = false;  // a new frame was handed to the window
  // Nothing new met the pass: no binding's key or button held, no frame presented, no window
  // message taken, no grid drawn.
  bool quiet = false;
};
// One pass of the loop.
PassOutcome RunPass();
// When a pass with no new input would next do something: the decode ahead of the picture under
// a resting pointer; time_point::max() when nothing is due.
std::chrono::steady_clock::time_point NextPassDue();
// One answer of the window while a view waits for work off the main thread (installed as
// display/window_answer.h's WindowAnswer): shows what the view has drawn so far when it
// changed, takes the window's messages, shows the last frame again where the window lost it,
// and polls Escape. Other keys and clicks wait for the pass to go on.
void AnswerWhileWaiting(bool drawingChanged);
// Takes one window message and hands it to the window procedure; false when none was pending.
bool PumpMessages();
// Switches the logical size and zoom: 0 = 1280 × 960 at zoom 1, 1 = half the desktop at
// zoom 2, 2 = the whole desktop at zoom 1; the window is closed and opened again.
void SwitchWindowMode(int mode);
