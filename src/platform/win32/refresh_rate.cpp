// refresh_rate.cpp — pacing to the display: the primary display's current refresh rate, read
// once per window opening; 60 Hz where the driver reports the default rate (0 or 1).
#include <windows.h>

#include "platform/platform.h"
#include "platform/refresh_pacer.h"
#include "platform/win32/win32_session.h"

namespace {

double refreshHertz = 0.0;
bool refreshRead = false;
platform::RefreshPacer pacer;

double ReadRefreshHertz() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) == 0) return 0.0;
  return mode.dmDisplayFrequency > 1 ? static_cast<double>(mode.dmDisplayFrequency) : 0.0;
}

}  // namespace

namespace win32 {

void ForgetRefreshRate() {
  refreshRead = false;
}

}  // namespace win32

namespace platform {

// The buffer swap waits for the display where the driver honours the swap interval.
bool PresentWaitsForRefresh() {
  return true;
}

void WaitForNextRefresh() {
  if (!refreshRead) {
    refreshHertz = ReadRefreshHertz();
    refreshRead = true;
  }
  pacer.Wait(refreshHertz >= 20.0 && refreshHertz <= 500.0 ? refreshHertz : 60.0);
}

}  // namespace platform
