// cursor.h — polled key state and the cursor in logical pixels.
//
// Both are read afresh from the platform at every call: a binding sees the key as it is at
// its own step of the pass, and the cursor mapping follows the window wherever it is.
#pragma once

// True while the key or mouse button (a virtual-key code) is held.
bool KeyDown(int virtualKey);
// The cursor's column, 0 … W − 1, spread over the whole window rectangle and clamped.
int CursorLogicalX();
// The cursor's row counted from the window's bottom edge, 0 … H − 1, clamped.
int CursorLogicalY();
