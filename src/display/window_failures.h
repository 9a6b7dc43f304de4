// window_failures.h — how the display window's set-up and teardown report their failures,
// the same for every backend: a modal box under "ERROR" for the opening, under
// "SHUTDOWN ERROR" for the closing.
#pragma once

void ReportOpenFailure(const char* text);
void ReportCloseFailure(const char* text);
// A failure from the window's creation on: tears down first, then reports, so that no
// half-made window stays on screen while the box is up. Returns false for the caller.
bool FailOpening(const char* text);
