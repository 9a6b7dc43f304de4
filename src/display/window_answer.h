// window_answer.h — keeping the window answered while the main thread waits for work it handed
// to another thread (a page's cells, a picture's decode).
//
// Such a wait must not leave the window unanswered: the window's messages are taken (close,
// lost contents, activation) and Escape is polled every few milliseconds. What one answer does
// is the launcher's to say (it owns the overlay and the key bindings); it installs it with
// SetWindowAnswer. Without one installed (tests of a single view, tools) an answer does nothing.
#pragma once

#include <chrono>
#include <functional>

// One answer: drawingChanged is true when the draw plane holds a new drawing of the view that
// should be shown (a page filling in), false when only messages and keys are to be looked at.
using WindowAnswer = void (*)(bool drawingChanged);
void SetWindowAnswer(WindowAnswer answer);

// Answers the window once; false when the program has been asked to end, so that the waiter
// gives up its wait.
bool AnswerWindow(bool drawingChanged);

// What one step of a wait saw: what it waits for has come; not yet; or not yet, but the draw
// plane holds a new drawing to show meanwhile.
enum class WaitStep { ended, waiting, drawn };

// The one way the main thread waits: step waits at most kAnswerInterval for what is awaited and
// says what it saw, and the window is answered after every step that did not end the wait. True
// once it has ended; false when the program was asked to end meanwhile, and the waiter gives up.
bool WaitAnswered(const std::function<WaitStep()>& step);

// How long a waiter may go between two answers: Escape is seen within this.
inline constexpr std::chrono::milliseconds kAnswerInterval{8};
// How long the end of the program waits for a worker to stop once cancelled: a decode from
// local disk stops between two rows. A worker still busy then, in a read from a slow share or
// one stuck in the kernel, is left behind: the window is gone already, and the process ends
// without waiting for it.
inline constexpr std::chrono::milliseconds kStopPatience{15};
