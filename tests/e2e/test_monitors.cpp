/*
 * Sets and removes the tests' monitors through RandR: SetMonitors gives the server's first output
 * to the first monitor only, and RemoveMonitors deletes each monitor by its name atom.
 */
#include "test_monitors.h"

#include <X11/extensions/Xrandr.h>

namespace e2e {

bool SetMonitors(Display* display, const std::vector<TestMonitor>& monitors) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Monitors came with RandR 1.5, so an older server gets false before anything changes.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
    return false;
  }
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return false;
  const RROutput output = resources->noutput > 0 ? resources->outputs[0] : None;
  XRRFreeScreenResources(resources);
  bool first = true;
  for (const TestMonitor& monitor : monitors) {
    // first is cleared after the first monitor, so later ones get no output even when the first
    // had none.
    const bool takesOutput = first && output != None;
    first = false;
    XRRMonitorInfo* info = XRRAllocateMonitor(display, takesOutput ? 1 : 0);
    if (info == nullptr) return false;
    info->name = XInternAtom(display, monitor.name, False);
    info->primary = monitor.primary ? True : False;
    info->x = monitor.x;
    info->y = monitor.y;
    info->width = monitor.width;
    info->height = monitor.height;
    // About 96 dots an inch; only the ratio matters to anyone.
    info->mwidth = monitor.width * 254 / 960;
    info->mheight = monitor.height * 254 / 960;
    if (takesOutput) info->outputs[0] = output;
    XRRSetMonitor(display, root, info);
    XRRFreeMonitors(info);
  }
  // XSync waits until the server has handled every set, so the next reader sees the new monitors.
  XSync(display, False);
  return true;
}

void RemoveMonitors(Display* display, const std::vector<TestMonitor>& monitors) {
  for (const TestMonitor& monitor : monitors) {
    XRRDeleteMonitor(display, DefaultRootWindow(display),
                     XInternAtom(display, monitor.name, False));
  }
  XSync(display, False);
}

}  // namespace e2e
