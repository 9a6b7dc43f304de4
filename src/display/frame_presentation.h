// frame_presentation.h — handing frames to the window only when there is something new.
//
// The main loop composes a frame on every pass, and most passes compose the very frame the
// window already shows. PresentScreen (screen_planes.h) keeps a copy of the frame it last
// handed over and skips a frame equal to it, so a still screen costs the display nothing; a
// frame that differs tells the backend which rows changed, so a small change is put alone. What the
// window shows can be lost without the frame changing (a new window, an exposed or re-mapped one,
// focus returning): then ShowFrameAgain makes the next frame go out whatever it holds.
#pragma once

// The next PresentScreen hands its frame over even when it equals the last one.
void ShowFrameAgain();
// While the loop waits for work and composes no frame: when the window has lost what it
// showed, hands it the last presented frame again.
void PresentLastFrameIfLost();
// Drops the copy of the last frame (the planes are being released); the next frame goes out.
void ForgetPresentedFrame();
