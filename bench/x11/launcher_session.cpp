/*
 * Sets up and observes the benchmark's launcher sessions. It gathers the photos, makes a page
 * folder whose names first hold empty files and then the photos' bytes. It starts a program, waits
 * for its 1920x1080 window and taps F8 to reopen it. It then follows damage reports frame by frame
 * until a caller's callback says enough, or captures until the window stops changing, and times a
 * process's exit after a key tap. Every step shares one X display and one key driver; FillPage
 * only makes sense after MakePlaceholderPage has created the same pairs.
 */
#include "launcher_session.h"

#include <X11/keysym.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace desk {

using namespace std::chrono_literals;

// An unreadable folder leaves the error code set and gives an empty list. The extension match is
// exact, so ".JPG" is not taken. Sorting keeps the page's order the same from run to run.
std::vector<std::filesystem::path> PhotosIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> photos;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".jpg" || extension == ".jpeg")) {
      photos.push_back(entry.path());
    }
  }
  std::sort(photos.begin(), photos.end());
  return photos;
}

PageFiles MakePlaceholderPage(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& photos, int count) {
  PageFiles files;
  std::filesystem::create_directories(folder);
  // Photos are reused in turn when count exceeds them. With 3 photos and a count of 7, i = 6 takes
  // photos[0] in round 2 and names it "a-2.jpg". No photos give an empty page.
  for (int i = 0; i < count && !photos.empty(); ++i) {
    const auto& photo = photos[static_cast<std::size_t>(i) % photos.size()];
    const int round = i / static_cast<int>(photos.size());
    const std::string name = round == 0 ? photo.filename().string()
                                        : photo.stem().string() + "-" + std::to_string(round) +
                                              photo.extension().string();
    files.emplace_back(folder / name, photo);
    // Each name starts as a zero-byte file, truncating any earlier content.
    std::ofstream(folder / name, std::ios::binary).close();
  }
  return files;
}

// The entry's place in the folder's listing as the launcher numbers it (from 1, "." and ".."
// included), or 0.
int ListingNumber(const std::filesystem::path& folder, const std::string& name) {
  // Numbers follow readdir's order, not a sorted one; 0 means the folder could not be opened or
  // the name is absent.
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return 0;
  int number = 0, found = 0;
  while (const dirent* entry = readdir(listing)) {
    number += 1;
    if (name == entry->d_name) {
      found = number;
      break;
    }
  }
  closedir(listing);
  return found;
}

// Overwrites each placeholder with its photo's bytes, so the names stay the same and only their
// content changes.
void FillPage(const PageFiles& files) {
  for (const auto& [file, photo] : files) {
    std::ifstream in(photo, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
  }
}

namespace {

// Whether the window is off the screen: destroyed, or no longer viewable.
bool WindowGone(Display* display, Window window) {
  // A zero status from XGetWindowAttributes counts as gone, as does any map state other than
  // viewable.
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) == 0 ||
         attributes.map_state != IsViewable;
}

// Taps the key and follows the process (and the window, when given) until it ends or limit
// passes; a process still running then is killed.
EscapeAnswer FollowEscape(e2e::ChildProcess& child, e2e::XDriver& driver, Display* display,
                          Window window, std::chrono::milliseconds limit, unsigned long keysym) {
  // Only a positive integer is taken: "250" holds for 250 ms, while "0" or text falls back to 100
  // ms.
  const char* holdSetting = std::getenv("TUNDRALUX_BENCH_ESCAPE_HOLD_MS");
  const std::chrono::milliseconds hold(
      holdSetting != nullptr && std::atoi(holdSetting) > 0 ? std::atoi(holdSetting) : 100);
  const Clock::time_point start = Clock::now();
  driver.SetKey(keysym, true);
  bool held = true;
  EscapeAnswer answers;
  std::optional<double>& answer = answers.processEnded;
  while (Clock::now() - start < limit) {
    // The window's time is kept from the first poll that finds it gone.
    if (display != nullptr && !answers.windowGone && WindowGone(display, window)) {
      answers.windowGone = Milliseconds(start, Clock::now());
    }
    if (!child.Running()) {
      answer = Milliseconds(start, Clock::now());
      // When the process ended before the window was seen gone, both answers get the same time.
      if (display != nullptr && !answers.windowGone) answers.windowGone = answer;
      break;
    }
    if (held && Clock::now() - start >= hold) {
      driver.SetKey(keysym, false);
      held = false;
    }
    std::this_thread::sleep_for(display != nullptr ? 1ms : 2ms);
  }
  if (held) driver.SetKey(keysym, false);
  // Without an exit inside the limit, processEnded stays empty, stacks may be dumped, and the
  // process is killed.
  if (!answer) {
    if (std::getenv("TUNDRALUX_BENCH_STACKS") != nullptr) {
      const std::string command = "gdb -p " + std::to_string(child.Pid()) +
                                  " -batch -ex 'thread apply all bt 12' > /tmp/stacks-" +
                                  std::to_string(child.Pid()) + ".txt 2>&1";
      std::system(command.c_str());
    }
    child.Signal(SIGKILL);
    child.WaitForExit(30s);
  }
  return answers;
}

}  // namespace

std::optional<double> AnswerToEscape(e2e::ChildProcess& child, e2e::XDriver& driver,
                                     std::chrono::milliseconds limit, unsigned long keysym) {
  return FollowEscape(child, driver, nullptr, 0, limit, keysym).processEnded;
}

EscapeAnswer AnswerToEscapeWithWindow(e2e::ChildProcess& child, e2e::XDriver& driver,
                                      Display* display, Window window,
                                      std::chrono::milliseconds limit) {
  return FollowEscape(child, driver, display, window, limit, XK_Escape);
}

void Tap(e2e::XDriver& driver, unsigned long keysym, std::chrono::milliseconds hold) {
  driver.SetKey(keysym, true);
  std::this_thread::sleep_for(hold);
  driver.SetKey(keysym, false);
}

void FollowFrames(Display* display, DamageWatch& watch, Clock::time_point start,
                  Clock::duration limit, int width, int height, e2e::XDriver* driver,
                  unsigned long heldKey, const std::function<bool(double, e2e::Image&)>& frame) {
  // A heldKey of 0 means nothing is held, and driver is then never used, so it may be null.
  bool held = heldKey != 0;
  const Clock::time_point deadline = start + limit;
  bool enough = false;
  while (!enough && Clock::now() < deadline) {
    Clock::time_point reported;
    const Window damaged =
        watch.NextWhole(held ? std::min(deadline, start + 100ms) : deadline, reported);
    if (held && Clock::now() >= start + 100ms) {
      driver->SetKey(heldKey, false);
      held = false;
    }
    // A timeout gives 0 and the loop keeps waiting until the deadline.
    if (damaged == 0) continue;
    const double at = Milliseconds(start, reported);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, damaged, &attributes) == 0) continue;
    // Frames of another size are skipped, so the callback only sees images it can compare.
    if (attributes.width != width || attributes.height != height) continue;
    e2e::Image image = e2e::Capture(display, damaged, width, height);
    // The callback may take the image's buffer; returning true ends the loop.
    enough = frame(at, image);
  }
  // Releases the key when the deadline came before the 100 ms had passed.
  if (held) driver->SetKey(heldKey, false);
}

LauncherRun OpenOnWholeDesktop(Display* display, e2e::XDriver& driver, const Program& program,
                               const std::filesystem::path& directory,
                               const std::filesystem::path& logPath,
                               const std::map<std::string, std::string>& environment) {
  LauncherRun run;
  run.child = Start(program, directory, logPath, environment);
  // Half the desktop at zoom 2 fills the screen as the whole desktop at zoom 1 does.
  const bool shown = e2e::WaitUntil(
      [&] {
        return MainWindow(display, run.width, run.height) != 0 && run.width == 1920 &&
               run.height == 1080;
      },
      30s);
  // If no 1920x1080 window appears in 30 s, run.window stays 0 with the child still running;
  // callers still Stop it.
  if (!shown) return run;
  std::this_thread::sleep_for(1s);
  // F8 reopens the window on every pass while it is held: held a little, then left to settle.
  Tap(driver, XK_F8, 150ms);
  std::this_thread::sleep_for(1500ms);
  // The window is looked up again after F8, and a size other than 1920x1080 gives 0.
  run.window = MainWindow(display, run.width, run.height);
  if (run.width != 1920 || run.height != 1080) run.window = 0;
  return run;
}

std::optional<e2e::Image> PageAtRestAfterT(Display* display, e2e::XDriver& driver,
                                           const Program& program,
                                           const std::filesystem::path& directory,
                                           const std::filesystem::path& logPath,
                                           const std::map<std::string, std::string>& environment) {
  LauncherRun run = OpenOnWholeDesktop(display, driver, program, directory, logPath, environment);
  std::optional<e2e::Image> frame;
  if (run.window != 0) {
    // The list before T is kept so Settle waits for the page to differ from it.
    const e2e::Image list = e2e::Capture(display, run.window, run.width, run.height);
    Tap(driver, XK_t);
    frame = Settle(display, run.window, run.width, run.height, 3s, 90s, &list);
  }
  Stop(run.child);
  return frame;
}

e2e::Image Settle(Display* display, Window window, int width, int height,
                  std::chrono::milliseconds settle, std::chrono::milliseconds limit,
                  const e2e::Image* before) {
  // One limit covers both the wait for a change and the settling.
  const Clock::time_point end = Clock::now() + limit;
  e2e::Image last = e2e::Capture(display, window, width, height);
  if (before != nullptr) {
    // If the window never differs from before, the unchanged frame is returned at the limit.
    while (Clock::now() < end && last.rgb == before->rgb) {
      std::this_thread::sleep_for(50ms);
      last = e2e::Capture(display, window, width, height);
    }
  }
  Clock::time_point since = Clock::now();
  // Every change restarts the settle span: with a 3 s settle and a last change at 1 s, the result
  // comes at about 4 s, sampled every 250 ms.
  while (Clock::now() < end && Clock::now() - since < settle) {
    std::this_thread::sleep_for(250ms);
    e2e::Image now = e2e::Capture(display, window, width, height);
    if (now.rgb != last.rgb) {
      last = std::move(now);
      since = Clock::now();
    }
  }
  return last;
}

}  // namespace desk
