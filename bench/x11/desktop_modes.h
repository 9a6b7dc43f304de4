// desktop_modes.h — the desktop benchmark's modes that drive the launcher through its picture
// views (the start-up and idle modes sit in desktop_bench.cpp).
#pragma once

#include <X11/Xlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "launcher_session.h"

namespace desk {

struct BenchSetting {
  std::filesystem::path folder;    // the benchmark's temporary folder
  std::filesystem::path binaries;  // the build's programs (tundralux_slow_mirror)
  std::filesystem::path photos;    // real JPEG photos; empty when none were found
};

// The thumbnail page filling in: T tap to the first picture, a quarter and the complete page.
int RunGrid(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
            const BenchSetting& setting);
// Escape while the grid or the viewer waits for a slow share: tap to the process's end.
int RunEscape(Display* display, int runs, const std::vector<Program>& programs,
              const BenchSetting& setting);
// libjpeg-turbo on one thread over the page's photos, read beforehand: prints the whole and
// the 1/8-scale decode and gives the whole pictures' time in ms.
double PrintDecodeFloor(const PageFiles& files);
// Escape with every core busy (the benchmark run beside one busy loop a core): the list view
// 0.3 s and 1 s after the window appears, the grid while its page loads, the viewer while it
// decodes (parts holds the letters of those to run: a, b, c, d); a peer (nsxiv) on its own quit
// key.
int RunBusyEscape(Display* display, int runs, const std::vector<Program>& programs,
                  const BenchSetting& setting, const std::string& parts);
// A large folder on a share slow to answer metadata: start to the first complete frame.
int RunOpen(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
            const BenchSetting& setting);
int RunListing(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
               const BenchSetting& setting);

// Left alone in 20 photos: the CPU of the program and the server at rest in the list, the
// complete grid and the viewer over seconds each, and T after the list's rest: the first
// change after its pause.
int RunRest(Display* display, int damageEvent, int runs, double seconds, pid_t server,
            const std::vector<Program>& programs, const BenchSetting& setting);

// The same folders on local disk and on a share whose metadata calls wait, at one path: start,
// T and ] in a big folder, T on a page of photos, Escape during a listing (share_bench.cpp);
// parts holds the letters of those to run (a, b, c).
int RunShare(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
             const BenchSetting& setting, const std::string& parts);

}  // namespace desk
