/*
 * Shows modal message boxes for window failures; the opening path closes the window before its box
 * appears.
 */
#include "display/window_failures.h"

#include "platform/platform.h"

using platform::MessageButtons;
using platform::MessageIcon;

void ReportOpenFailure(const char* text) {
  platform::ShowMessageBox("ERROR", text, MessageIcon::exclamation, MessageButtons::ok);
}

void ReportCloseFailure(const char* text) {
  platform::ShowMessageBox("SHUTDOWN ERROR", text, MessageIcon::information, MessageButtons::ok);
}

// Returns false so set-up code can return its result directly.
bool FailOpening(const char* text) {
  platform::CloseDisplayWindow();
  ReportOpenFailure(text);
  return false;
}
