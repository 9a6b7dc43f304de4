// window_answer.h — keeping the window answered while the main thread waits for work it handed
// to another thread (a page's cells, a picture's decode).
//
// Such a wait must not leave the window unanswered: the window's messages are taken (close,
// lost contents, activation) and Escape is polled every few milliseconds. What one answer does
// is the launcher's to say (it owns the overlay and the key bindings); it installs it with
// SetWindowAnswer. Without one installed (tests of a single view, tools) an answer does nothing.
#pragma once

#include <chrono>

// One answer: drawingChanged is true when the draw plane holds a new drawing of the view that
// should be shown (a page filling in), false when only messages and keys are to be looked at.
using WindowAnswer = void (*)(bool drawingChanged);
void SetWindowAnswer(WindowAnswer answer);

// Answers the window once; false when the program has been asked to end, so that the waiter
// gives up its wait.
bool AnswerWindow(bool drawingChanged);

// How long a waiter may go between two answers: Escape is seen within this.
inline constexpr std::chrono::milliseconds kAnswerInterval{8};
// How long the end of the program waits for a worker to stop once cancelled; a worker still
// busy then (a read stuck in the kernel) is left behind.
inline constexpr std::chrono::milliseconds kStopPatience{60};
