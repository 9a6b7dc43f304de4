// message_box.cpp — the system's modal message box, owned by no window.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

// Returns true only when the user answers OK or Yes, so a No answer or a failed MessageBoxA call
// (which returns 0) gives false.
bool ShowMessageBox(const char* caption, const char* text, MessageIcon icon,
                    MessageButtons buttons) {
  // Any buttons value other than yesNo shows a single OK button.
  UINT style = buttons == MessageButtons::yesNo ? MB_YESNO : MB_OK;
  // An icon value outside these three cases adds no icon flag.
  switch (icon) {
    case MessageIcon::exclamation:
      style |= MB_ICONEXCLAMATION;
      break;
    case MessageIcon::stop:
      style |= MB_ICONSTOP;
      break;
    case MessageIcon::information:
      style |= MB_ICONINFORMATION;
      break;
  }
  const int answer = MessageBoxA(nullptr, text, caption, style);
  return answer == IDOK || answer == IDYES;
}

}  // namespace platform
