// launcher_session.h — the launcher driven as a user does for the picture benchmarks: a folder
// of photos to browse, the program brought to the whole desktop, keys tapped, a frame at rest.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "desktop_session.h"
#include "x_driver.h"
#include "x_image.h"

namespace desk {

// The whole desktop at zoom 1 with cells of 200: 9 columns and 5 rows.
inline constexpr int kPageColumns = 9;
inline constexpr int kPageCells = 45;

// Every .jpg and .jpeg of folder, sorted by name.
std::vector<std::filesystem::path> PhotosIn(const std::filesystem::path& folder);

// A page folder's files, each with the photo it is a copy of.
using PageFiles = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;
// Makes folder with count empty files named after the photos (taken in turn, numbered when
// repeated): the page as it lists, with nothing to show.
PageFiles MakePlaceholderPage(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& photos, int count);
// The entry's place in the folder's listing as the launcher numbers it (from 1, "." and ".."
// included), or 0.
int ListingNumber(const std::filesystem::path& folder, const std::string& name);
// Writes each photo into its file in place: the same entries in the same listing order.
void FillPage(const PageFiles& files);

// Taps Escape (or another key that ends the program, held 100 ms or
// TUNDRALUX_BENCH_ESCAPE_HOLD_MS) and waits for the process to
// end: the milliseconds from the tap, or nothing when it did not end within limit (it is
// killed then).
std::optional<double> AnswerToEscape(e2e::ChildProcess& child, e2e::XDriver& driver,
                                     std::chrono::milliseconds limit,
                                     unsigned long keysym = XK_Escape);

// The same, following the window too: the milliseconds from the tap to the window's end (no
// longer shown: unmapped or destroyed) and to the process's end, each nothing when it did not
// come within limit.
struct EscapeAnswer {
  std::optional<double> windowGone;
  std::optional<double> processEnded;
};
EscapeAnswer AnswerToEscapeWithWindow(e2e::ChildProcess& child, e2e::XDriver& driver,
                                      Display* display, Window window,
                                      std::chrono::milliseconds limit);

// Holds the key for the given time and releases it.
void Tap(e2e::XDriver& driver, unsigned long keysym,
         std::chrono::milliseconds hold = std::chrono::milliseconds(100));

// Follows the damage reported to watch from start until frame says it has seen enough or limit
// has passed: each damaged window of width × height is captured and handed to frame with the
// milliseconds from start. A key held at start (heldKey, through driver) is released 100 ms in.
void FollowFrames(Display* display, DamageWatch& watch, Clock::time_point start,
                  Clock::duration limit, int width, int height, e2e::XDriver* driver,
                  unsigned long heldKey, const std::function<bool(double, e2e::Image&)>& frame);

struct LauncherRun {
  std::unique_ptr<e2e::ChildProcess> child;
  Window window = 0;  // 0 when it never got there
  int width = 0;
  int height = 0;
};
// Starts the launcher in directory and switches it to the whole desktop (F8); it shows its
// list there. environment is set for it over the benchmark's own (a cache home to reuse).
LauncherRun OpenOnWholeDesktop(Display* display, e2e::XDriver& driver, const Program& program,
                               const std::filesystem::path& directory,
                               const std::filesystem::path& logPath,
                               const std::map<std::string, std::string>& environment = {});
// The launcher started in directory on the whole desktop, T tapped and its page's frame at rest
// (nullopt when it never got there within 90 s).
std::optional<e2e::Image> PageAtRestAfterT(
    Display* display, e2e::XDriver& driver, const Program& program,
    const std::filesystem::path& directory, const std::filesystem::path& logPath,
    const std::map<std::string, std::string>& environment = {});
// Captures the window until it has shown the same frame for settle (at most limit), counting
// only from the first frame that differs from before (when given): a program that is busy
// shows no new frame for a while.
e2e::Image Settle(Display* display, Window window, int width, int height,
                  std::chrono::milliseconds settle, std::chrono::milliseconds limit,
                  const e2e::Image* before = nullptr);

}  // namespace desk
