/*
 * Turns a WindowFailure into its message box by indexing one constant table, whose rows hold the
 * text and whether the failure happened while closing. ReportWindowFailure only shows the box.
 * FailOpening closes the window before showing it. AcceptWindowedInstead asks the full-screen
 * question and, on a no, shows the closing notice.
 */
#include "platform/window_failures.h"

#include <cstddef>
#include <iterator>

#include "platform/platform.h"

namespace platform {

namespace {

struct FailureBox {
  WindowFailure failure;
  const char* text;
  bool closing;
};

// In the enum's order: BoxOf indexes it, and the check below keeps it so.
constexpr FailureBox kFailureBoxes[] = {
    {WindowFailure::registerClass, "Failed To Register The Window Class.", false},
    {WindowFailure::windowCreation, "Window Creation Error.", false},
    {WindowFailure::deviceContext, "Can't Create A GL Device Context.", false},
    {WindowFailure::findPixelFormat, "Can't Find A Suitable PixelFormat.", false},
    {WindowFailure::setPixelFormat, "Can't Set The PixelFormat.", false},
    {WindowFailure::renderingContext, "Can't Create A GL Rendering Context.", false},
    {WindowFailure::activateContext, "Can't Activate The GL Rendering Context.", false},
    {WindowFailure::initialisation, "Initialization Failed.", false},
    {WindowFailure::releaseContexts, "Release Of DC And RC Failed.", true},
    {WindowFailure::releaseRenderingContext, "Release Rendering Context Failed.", true},
    {WindowFailure::releaseDeviceContext, "Release Device Context Failed.", true},
    {WindowFailure::releaseWindow, "Could Not Release hWnd.", true},
    {WindowFailure::unregisterClass, "Could Not Unregister Class.", true},
};

constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < std::size(kFailureBoxes); ++i) {
    if (static_cast<std::size_t>(kFailureBoxes[i].failure) != i) return false;
  }
  return true;
}
// Row i must name enumerator i, and the table must end at unregisterClass: swapping the first two
// rows would put windowCreation (1) at index 0 and stop the build.
static_assert(InEnumOrder() && std::size(kFailureBoxes) ==
                                   static_cast<std::size_t>(WindowFailure::unregisterClass) + 1);

const FailureBox& BoxOf(WindowFailure failure) {
  return kFailureBoxes[static_cast<std::size_t>(failure)];
}

}  // namespace

void ReportWindowFailure(WindowFailure failure) {
  const FailureBox& box = BoxOf(failure);
  // Closing failures get the SHUTDOWN ERROR title with an information icon; opening failures get
  // ERROR with an exclamation icon.
  if (box.closing) {
    ShowMessageBox("SHUTDOWN ERROR", box.text, MessageIcon::information, MessageButtons::ok);
  } else {
    ShowMessageBox("ERROR", box.text, MessageIcon::exclamation, MessageButtons::ok);
  }
}

bool FailOpening(WindowFailure failure) {
  CloseDisplayWindow();
  ReportWindowFailure(failure);
  return false;
}

bool AcceptWindowedInstead() {
  if (ShowMessageBox("Talvo GL",
                     "The Requested Fullscreen Mode Is Not Supported By\nYour Video "
                     "Card. Use Windowed Mode Instead?",
                     MessageIcon::exclamation, MessageButtons::yesNo)) {
    return true;
  }
  // Reached only when the yes/no box did not return true.
  ShowMessageBox("ERROR", "Program Will Now Close.", MessageIcon::stop, MessageButtons::ok);
  return false;
}

}  // namespace platform
