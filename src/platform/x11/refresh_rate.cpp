// Pacing to the display: the refresh rate of the CRTC that shows the primary screen's top left
// corner (desktop_area.cpp), from RandR, read once per window opening (a size switch may follow
// a mode change); 60 Hz where the server has no RandR or reports no rate (Xvfb, some remote
// servers).
#include <X11/extensions/Xrandr.h>

#include "platform/platform.h"
#include "platform/refresh_pacer.h"
#include "platform/x11/x11_session.h"

namespace {

double refreshHertz = 0.0;  // 0 until read
bool refreshRead = false;
platform::RefreshPacer pacer;

double ModeHertz(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if ((mode.modeFlags & RR_DoubleScan) != 0) lines *= 2;
  if ((mode.modeFlags & RR_Interlace) != 0) lines /= 2;
  if (mode.hTotal == 0 || lines <= 0) return 0.0;
  return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

double ReadRefreshHertz(Display* display, platform::ScreenPoint corner) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0.0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
    return 0.0;
  }
  // The current configuration, without making the server probe its outputs.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return 0.0;
  double hertz = 0.0;
  for (int c = 0; c < resources->ncrtc && hertz <= 0.0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (crtc == nullptr) continue;
    const bool showsCorner = crtc->mode != None && corner.x >= crtc->x && corner.y >= crtc->y &&
                             corner.x - crtc->x < static_cast<int>(crtc->width) &&
                             corner.y - crtc->y < static_cast<int>(crtc->height);
    for (int m = 0; showsCorner && m < resources->nmode; ++m) {
      if (resources->modes[m].id == crtc->mode) hertz = ModeHertz(resources->modes[m]);
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return hertz;
}

}  // namespace

namespace x11 {

void ForgetRefreshRate() {
  refreshRead = false;
}

}  // namespace x11

namespace platform {

// A put returns as soon as the server has the pixels; the loop paces itself.
bool PresentWaitsForRefresh() {
  return false;
}

void WaitForNextRefresh() {
  Display* display = x11::Connection();
  if (!refreshRead && display != nullptr) {
    const platform::ScreenRect area = x11::DesktopArea();
    refreshHertz = ReadRefreshHertz(display, {area.left, area.top});
    refreshRead = true;
  }
  // Unknown or implausible rates count as 60 Hz.
  pacer.Wait(refreshHertz >= 20.0 && refreshHertz <= 500.0 ? refreshHertz : 60.0);
}

}  // namespace platform
