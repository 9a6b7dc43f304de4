// share_bench.cpp — the launcher on a share whose every metadata call (getattr, lookup, readdir)
// waits a fixed time, beside the same folder on local disk. Both are shown at one path (the
// local folder bound there with mount --bind, the share mounted there through a FUSE mirror),
// so that the frames, which show the folder's path, are the same on both and one reference
// frame judges both. The share is TUNDRALUX_BENCH_SLOWFS (a mirror script run as
// "SCRIPT SOURCE MOUNTPOINT 0" with SLOWFS_META_MS) when given, else tundralux_slow_mirror
// with --meta-delay-ms; reads do not wait. Each measured step starts at least 1.5 s after the
// one before, so that no attribute the kernel cached (for about a second) is reused.
//
//   a. 2990 files and 5 sub-folders at 2 ms a call: process start to the first complete frame,
//      the T tap to the complete grid page and the ] tap to the next page complete, on the
//      share beside local disk, and the difference of the medians (the share's extra cost).
//   b. 43 photos at 20 ms a call, on the whole desktop: the T tap to the first frame that shows
//      the page's frames and names (every pixel that is the same on the page at rest and on the
//      page whose files decode to nothing), to the first picture and to the complete page;
//      beside them the frames and names of the page whose files are empty, on local disk: the
//      floor of a T frame on the machine. A page that never completes is kept in
//      TUNDRALUX_BENCH_SHOTS.
//   c. 2790 files and 200 sub-folders at 50 ms a call, opened with two clicks from a folder on
//      local disk: Escape tapped 1 s after the click that opens it, and 1 s after T once that
//      listing has ended, each while a listing runs (200 lookups of 50 ms at least; whether a
//      thread waits on the share at the tap is read from its kernel wait channel): tap to the
//      process's end, or no answer within 30 s (it is killed then).
//   d. 43 photos at 20 ms a read: a page seen in an earlier run (a new process, the cache home
//      filled by a first visit), on the same mount and after the share was mounted again with
//      other device and file numbers (something else mounted in between, the files looked up in
//      reverse order; the shared slowfs hands file numbers out in lookup order): the T tap to
//      the complete page, beside the photos' whole decode on one thread.
//   e. the 43 photos shown, then the share's reads and listings hang: the pointer rests 250 ms
//      on cell after cell for 30 s; the threads and open descriptors this adds at most, and
//      Escape to the process's end.
//   f. 43 photos at 50 ms a metadata call and 20 ms a read, the launcher started on the share:
//      Escape tapped 1 s and 6 s after T, while the page loads: the tap to the window's end
//      (unmapped or destroyed) and to the process's end, and the entries its cache home holds
//      afterwards.
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "desktop_modes.h"
#include "launcher_session.h"
#include "page_pictures.h"
#include "slow_mirror.h"
#include "test_folder.h"

namespace desk {
namespace {

using namespace std::chrono_literals;

constexpr auto kStepLimit = 90s;
constexpr auto kCacheExpiry = 1500ms;
constexpr auto kAnswerLimit = 30s;

// Runs a command to its end; whether it exited with 0.
bool Command(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  e2e::ChildOptions options;
  options.arguments = arguments;
  options.logPath = log.string();
  e2e::ChildProcess child(options);
  const auto status = child.WaitForExit(30s);
  return status && *status == 0;
}

// The one path the launcher is shown: the local folder bound there, or the share mounted there.
class Place {
 public:
  Place(const BenchSetting& setting, std::filesystem::path path)
      : setting_(setting), path_(std::move(path)) {
    std::filesystem::create_directories(path_);
  }
  ~Place() { Release(); }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  const std::filesystem::path& path() const { return path_; }

  bool BindLocal(const std::filesystem::path& source) {
    Release();
    mounted_ = Command({"/bin/mount", "--bind", source.string(), path_.string()}, Log());
    return mounted_;
  }

  // With holdWhile, the share's reads and listings hang while that file exists (the mirror of
  // this project's own only).
  bool MountShare(const std::filesystem::path& source, int metaDelayMs, int readDelayMs = 0,
                  const std::filesystem::path& holdWhile = {}) {
    Release();
    e2e::ChildOptions options;
    const char* script = std::getenv("TUNDRALUX_BENCH_SLOWFS");
    if (script != nullptr && *script != '\0' && holdWhile.empty()) {
      options.arguments = {"/usr/bin/python3", script, source.string(), path_.string(),
                           std::to_string(readDelayMs)};
      options.setEnvironment = {{"SLOWFS_META_MS", std::to_string(metaDelayMs)}};
    } else {
      options.arguments = {(setting_.binaries / "tundralux_slow_mirror").string(),
                           source.string(),
                           path_.string(),
                           "--read-delay-ms",
                           std::to_string(readDelayMs),
                           "--meta-delay-ms",
                           std::to_string(metaDelayMs)};
      if (!holdWhile.empty()) {
        options.arguments.push_back("--hold-while");
        options.arguments.push_back(holdWhile.string());
      }
    }
    options.logPath = Log().string();
    daemon_ = std::make_unique<e2e::ChildProcess>(options);
    e2e::WaitUntil([this] { return e2e::FuseMountedAt(path_) || !daemon_->Running(); }, 20s);
    mounted_ = e2e::FuseMountedAt(path_);
    return mounted_;
  }

  void Release() {
    if (mounted_ && !Command({"/bin/umount", path_.string()}, Log())) {
      Command({"/bin/umount", "-l", path_.string()}, Log());
    }
    mounted_ = false;
    if (daemon_) {
      if (!daemon_->WaitForExit(10s)) daemon_->Signal(SIGKILL);
      daemon_.reset();
    }
  }

 private:
  std::filesystem::path Log() const { return setting_.folder / "mounts.log"; }

  const BenchSetting& setting_;
  std::filesystem::path path_;
  std::unique_ptr<e2e::ChildProcess> daemon_;
  bool mounted_ = false;
};

std::string ShareName(int metaDelayMs) {
  const char* script = std::getenv("TUNDRALUX_BENCH_SLOWFS");
  const std::string mirror = script != nullptr && *script != '\0'
                                 ? std::filesystem::path(script).filename().string()
                                 : std::string("tundralux_slow_mirror");
  return mirror + " at " + std::to_string(metaDelayMs) + " ms a metadata call";
}

// A folder of files (empty, named entry-NNNN.txt) and sub-folders (folder-NNN).
void MakeEntries(const std::filesystem::path& folder, int files, int subFolders) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < subFolders; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "folder-%03d", i);
    std::filesystem::create_directory(folder / name);
  }
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "entry-%04d.txt", i);
    std::ofstream(folder / name).close();
  }
}

// Follows the window's damage from start until it shows image (or the limit): the
// milliseconds from start. A key held at start is released 100 ms in.
std::optional<double> UntilShown(Display* display, DamageWatch& watch, Clock::time_point start,
                                 const e2e::Image& image, e2e::XDriver* driver,
                                 unsigned long heldKey) {
  std::optional<double> shown;
  FollowFrames(display, watch, start, kStepLimit, image.width, image.height, driver, heldKey,
               [&](double at, e2e::Image& frame) {
                 if (frame.rgb == image.rgb) shown = at;
                 return shown.has_value();
               });
  return shown;
}

struct Series {
  std::vector<double> times;
  int missed = 0;
  void Add(const std::optional<double>& time) {
    if (time) {
      times.push_back(*time);
    } else {
      missed += 1;
    }
  }
};

void PrintSeries(const Series& series) {
  if (series.times.empty()) {
    std::printf(" %22s", "never");
    return;
  }
  const auto [low, high] = std::minmax_element(series.times.begin(), series.times.end());
  std::printf(" %8.1f (%5.0f-%5.0f)%s", Median(series.times), *low, *high,
              series.missed > 0 ? "*" : " ");
}

// Keeps a reference frame in TUNDRALUX_BENCH_SHOTS, when given.
void KeepShot(const std::string& name, const e2e::Image& image) {
  const char* shots = std::getenv("TUNDRALUX_BENCH_SHOTS");
  if (shots != nullptr && *shots != '\0' && !image.rgb.empty()) {
    e2e::SavePng((std::filesystem::path(shots) / (name + ".png")).string(), image);
  }
}

// ---- a. start, T and ] in a big folder ----

constexpr int kBigFiles = 2990;
constexpr int kBigFolders = 5;
constexpr int kBigDelayMs = 2;

struct BrowseFrames {
  e2e::Image start, grid, next;
};

// The program's frames at rest after the start, after T and after ].
BrowseFrames SettledBrowse(Display* display, e2e::XDriver& driver, const Program& program,
                           const Place& place, const BenchSetting& setting) {
  BrowseFrames frames;
  auto child = Start(program, place.path(), setting.folder / "program.log");
  int width = 0, height = 0;
  e2e::WaitUntil([&] { return MainWindow(display, width, height) != 0; }, 30s);
  std::this_thread::sleep_for(1s);
  const Window window = MainWindow(display, width, height);
  if (window != 0) {
    frames.start = Settle(display, window, width, height, 2s, kStepLimit);
    Tap(driver, XK_t);
    frames.grid = Settle(display, window, width, height, 2s, kStepLimit, &frames.start);
    Tap(driver, XK_bracketright);
    frames.next = Settle(display, window, width, height, 2s, kStepLimit, &frames.grid);
  }
  Stop(child);
  return frames;
}

struct BrowseTimes {
  Series start, grid, next;
};

void TimeBrowse(Display* display, int damageEvent, e2e::XDriver& driver, const Program& program,
                const Place& place, const BenchSetting& setting, const BrowseFrames& frames,
                BrowseTimes& times) {
  DamageWatch watch(display, damageEvent);
  const Clock::time_point start = Clock::now();
  auto child = Start(program, place.path(), setting.folder / "program.log");
  const auto started = UntilShown(display, watch, start, frames.start, nullptr, 0);
  times.start.Add(started);
  std::optional<double> grid, next;
  if (started) {
    std::this_thread::sleep_for(kCacheExpiry);
    while (watch.Next(Clock::now()) != 0) {
    }
    const Clock::time_point tap = Clock::now();
    driver.SetKey(XK_t, true);
    grid = UntilShown(display, watch, tap, frames.grid, &driver, XK_t);
  }
  times.grid.Add(grid);
  if (grid) {
    std::this_thread::sleep_for(kCacheExpiry);
    while (watch.Next(Clock::now()) != 0) {
    }
    const Clock::time_point tap = Clock::now();
    driver.SetKey(XK_bracketright, true);
    next = UntilShown(display, watch, tap, frames.next, &driver, XK_bracketright);
  }
  times.next.Add(next);
  Stop(child);
}

void RunBigFolder(Display* display, int damageEvent, e2e::XDriver& driver, int runs,
                  const std::vector<Program>& programs, const BenchSetting& setting, Place& place) {
  const std::filesystem::path source = setting.folder / "big";
  MakeEntries(source, kBigFiles, kBigFolders);
  std::vector<BrowseFrames> frames(programs.size());
  if (!place.BindLocal(source)) {
    std::puts("a. skipped: the folder could not be bound (mount --bind needs root)");
    return;
  }
  for (std::size_t p = 0; p < programs.size(); ++p) {
    frames[p] = SettledBrowse(display, driver, programs[p], place, setting);
    const std::string stem = "share-" + std::to_string(p) + "-";
    KeepShot(stem + "start", frames[p].start);
    KeepShot(stem + "grid", frames[p].grid);
    KeepShot(stem + "next", frames[p].next);
  }
  std::vector<BrowseTimes> local(programs.size()), share(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (const bool onShare : {false, true}) {
      const bool placed = onShare ? place.MountShare(source, kBigDelayMs) : place.BindLocal(source);
      if (!placed) {
        std::puts("a. skipped: the share could not be mounted");
        return;
      }
      for (std::size_t p = 0; p < programs.size(); ++p) {
        if (frames[p].next.rgb.empty()) continue;
        TimeBrowse(display, damageEvent, driver, programs[p], place, setting, frames[p],
                   (onShare ? share : local)[p]);
      }
      place.Release();
    }
  }
  std::printf(
      "a. %d files and %d sub-folders, local disk beside %s, %d runs each;\n"
      "   medians (min-max) in ms; * some runs never showed it within %lld s:\n",
      kBigFiles, kBigFolders, ShareName(kBigDelayMs).c_str(), runs,
      static_cast<long long>(kStepLimit.count()));
  std::printf("   %-24s %-34s %22s %22s %12s\n", "", "", "local disk", "share", "extra");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (frames[p].next.rgb.empty()) {
      std::printf("   %-24s no settled frames (start, grid, next page) seen\n",
                  programs[p].label.c_str());
      continue;
    }
    const std::pair<const char*, Series BrowseTimes::*> steps[] = {
        {"start to the first complete frame", &BrowseTimes::start},
        {"T to the complete grid page", &BrowseTimes::grid},
        {"] to the next page complete", &BrowseTimes::next}};
    for (const auto& [what, series] : steps) {
      std::printf("   %-24s %-34s", programs[p].label.c_str(), what);
      PrintSeries(local[p].*series);
      PrintSeries(share[p].*series);
      if (!(local[p].*series).times.empty() && !(share[p].*series).times.empty()) {
        std::printf(" %+12.1f",
                    Median((share[p].*series).times) - Median((local[p].*series).times));
      }
      std::printf("\n");
    }
  }
}

// ---- b. T on 43 photos ----

int incompleteShots = 0;

constexpr int kPhotoDelayMs = 20;

struct PhotoTimes {
  Series names, first, complete;
};

// The page after T at rest (nothing when it never got there).
// namesOnly: the page's files decode to nothing, only its frames and names are waited for.
void TimePhotos(Display* display, int damageEvent, e2e::XDriver& driver, const Program& program,
                const Place& place, const BenchSetting& setting, const PageReference& page,
                bool namesOnly, PhotoTimes& times,
                const std::map<std::string, std::string>& environment = {}) {
  LauncherRun run = OpenOnWholeDesktop(display, driver, program, place.path(),
                                       setting.folder / "program.log", environment);
  std::optional<double> names, first, complete;
  if (run.window != 0) {
    DamageWatch watch(display, damageEvent);
    watch.Add(run.window);
    std::this_thread::sleep_for(kCacheExpiry);
    while (watch.Next(Clock::now()) != 0) {
    }
    const Clock::time_point start = Clock::now();
    driver.SetKey(XK_t, true);
    e2e::Image last;
    FollowFrames(display, watch, start, kStepLimit, page.settled.width, page.settled.height,
                 &driver, XK_t, [&](double at, e2e::Image& frame) {
                   last = std::move(frame);
                   const PageProgress progress = MeasurePage(page, last);
                   if (!names && progress.restShown) names = at;
                   if (!first && progress.begun > 0) first = at;
                   if (progress.shown == static_cast<int>(page.pictures.size())) complete = at;
                   return complete.has_value() || (namesOnly && names.has_value());
                 });
    // A page that never completed, to see why.
    if (!complete && !namesOnly)
      KeepShot("share-photos-incomplete-" + std::to_string(++incompleteShots), last);
  }
  times.names.Add(names);
  times.first.Add(first);
  times.complete.Add(complete);
  Stop(run.child);
}

void RunPhotos(Display* display, int damageEvent, e2e::XDriver& driver, int runs,
               const std::vector<Program>& programs, const BenchSetting& setting, Place& place) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::puts(
        "b. skipped: no photos; scripts/bench fetches them into build/bench-photos once, or set "
        "TUNDRALUX_BENCH_PHOTOS to a folder of JPEGs");
    return;
  }
  // "." and ".." take two of the page's cells. The same names, empty: the page without
  // pictures.
  const std::filesystem::path empty = setting.folder / "photos-empty";
  const std::filesystem::path full = setting.folder / "photos";
  MakePlaceholderPage(empty, photos, kPageCells - 2);
  FillPage(MakePlaceholderPage(full, photos, kPageCells - 2));
  std::vector<PageReference> pages(programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (!place.BindLocal(empty)) {
      std::puts("b. skipped: the folder could not be bound (mount --bind needs root)");
      return;
    }
    const auto without = PageAtRestAfterT(display, driver, programs[p], place.path(),
                                          setting.folder / "program.log");
    place.BindLocal(full);
    const auto atRest = PageAtRestAfterT(display, driver, programs[p], place.path(),
                                         setting.folder / "program.log");
    place.Release();
    if (without && atRest) pages[p] = AnalysePage(*atRest, *without);
    const std::string stem = "share-" + std::to_string(p) + "-photos-";
    KeepShot(stem + "at-rest", pages[p].settled);
    KeepShot(stem + "empty", pages[p].empty);
  }
  // Where: the page on local disk with files that decode to nothing (its frames and names
  // are the floor of any T on this machine), the page on local disk, the page on the share.
  enum Where { emptyLocal, local, share };
  const char* const whereNames[] = {"local, no pictures", "local disk", "share"};
  std::vector<PhotoTimes> times[3] = {std::vector<PhotoTimes>(programs.size()),
                                      std::vector<PhotoTimes>(programs.size()),
                                      std::vector<PhotoTimes>(programs.size())};
  for (int run = 0; run < runs; ++run) {
    for (const Where where : {emptyLocal, local, share}) {
      const bool placed = where == share   ? place.MountShare(full, kPhotoDelayMs)
                          : where == local ? place.BindLocal(full)
                                           : place.BindLocal(empty);
      if (!placed) {
        std::puts("b. skipped: the share could not be mounted");
        return;
      }
      for (std::size_t p = 0; p < programs.size(); ++p) {
        if (pages[p].pictures.empty()) continue;
        TimePhotos(display, damageEvent, driver, programs[p], place, setting, pages[p],
                   where == emptyLocal, times[where][p]);
      }
      place.Release();
    }
  }
  std::printf(
      "b. a page of %d photos on the whole desktop, local disk beside %s, %d runs each;\n"
      "   medians (min-max) in ms from the T tap (no pictures: the page's files empty):\n",
      kPageCells - 2, ShareName(kPhotoDelayMs).c_str(), runs);
  std::printf("   %-24s %-18s %22s %22s %22s\n", "", "", "frames and names", "first picture",
              "complete page");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (pages[p].pictures.empty()) {
      std::printf("   %-24s no page at rest seen\n", programs[p].label.c_str());
      continue;
    }
    for (const Where where : {emptyLocal, local, share}) {
      const PhotoTimes& shown = times[where][p];
      std::printf("   %-24s %-18s", programs[p].label.c_str(), whereNames[where]);
      PrintSeries(shown.names);
      if (where != emptyLocal) {
        PrintSeries(shown.first);
        PrintSeries(shown.complete);
      }
      std::printf("\n");
    }
    if (!times[emptyLocal][p].names.times.empty() && !times[share][p].names.times.empty()) {
      std::printf("   %-24s frames and names on the share beyond the floor: %+.1f ms\n",
                  programs[p].label.c_str(),
                  Median(times[share][p].names.times) - Median(times[emptyLocal][p].names.times));
    }
  }
}

// ---- c. Escape during a listing ----

constexpr int kEscapeFiles = 2790;
constexpr int kEscapeFolders = 200;
constexpr int kEscapeDelayMs = 50;

// Whether a thread of the process waits for the share's answer (its kernel wait channel).
bool WaitsOnShare(pid_t pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream channel(task.path() / "wchan");
    std::string name;
    channel >> name;
    if (name.find("fuse") != std::string::npos || name.find("request_wait") != std::string::npos) {
      return true;
    }
  }
  return false;
}

void RightClick(e2e::XDriver& driver) {
  driver.SetButton(3, true);
  std::this_thread::sleep_for(250ms);
  driver.SetButton(3, false);
}

void RunEscapeInListing(Display* display, e2e::XDriver& driver, int runs,
                        const std::vector<Program>& programs, const BenchSetting& setting) {
  // The launcher starts on local disk, in a folder whose one sub-folder is the share: the
  // start-up reads nothing from the share but the sub-folder's own attributes.
  const std::filesystem::path home = setting.folder / "escape-start";
  const std::filesystem::path source = setting.folder / "escape";
  MakeEntries(source, kEscapeFiles, kEscapeFolders);
  Place place(setting, home / "share");
  const int slot = ListingNumber(home, "share");
  if (slot == 0 || !place.MountShare(source, kEscapeDelayMs)) {
    std::puts("c. skipped: the share could not be mounted");
    return;
  }
  // Two ways into a listing: Escape 1 s after the click that opens the share, and 1 s after T
  // once the opening listing has ended (the share quiet for 1 s; not reached within 30 s).
  enum Way { opening, toggle };
  std::vector<Series> answers[2] = {std::vector<Series>(programs.size()),
                                    std::vector<Series>(programs.size())};
  std::vector<int> reached[2] = {std::vector<int>(programs.size(), 0),
                                 std::vector<int>(programs.size(), 0)};
  std::vector<int> waiting[2] = {std::vector<int>(programs.size(), 0),
                                 std::vector<int>(programs.size(), 0)};
  for (int run = 0; run < runs; ++run) {
    for (const Way way : {opening, toggle}) {
      for (std::size_t p = 0; p < programs.size(); ++p) {
        auto child = Start(programs[p], home, setting.folder / "program.log");
        int width = 0, height = 0;
        bool ready = e2e::WaitUntil(
            [&] { return MainWindow(display, width, height) != 0 && width == 1920; }, 30s);
        if (ready) {
          std::this_thread::sleep_for(kCacheExpiry);
          // The share's row of the list (half the desktop at zoom 2, rows 8 logical pixels
          // apart): the first click selects it, the second opens it.
          driver.MovePointer(23, (29 + 8 * slot) * 2 + 1);
          std::this_thread::sleep_for(200ms);
          RightClick(driver);
          std::this_thread::sleep_for(700ms);
          RightClick(driver);
          driver.MovePointer(1801, 1001);
          if (way == toggle) {
            Clock::time_point quietSince = Clock::now();
            const Clock::time_point limit = Clock::now() + 30s;
            while (Clock::now() < limit && Clock::now() - quietSince < 1s) {
              if (WaitsOnShare(child->Pid())) quietSince = Clock::now();
              std::this_thread::sleep_for(20ms);
            }
            ready = Clock::now() - quietSince >= 1s;
            if (ready) Tap(driver, XK_t);
          }
        }
        if (ready) {
          reached[way][p] += 1;
          std::this_thread::sleep_for(1s);
          waiting[way][p] += WaitsOnShare(child->Pid()) ? 1 : 0;
          answers[way][p].Add(AnswerToEscape(*child, driver, kAnswerLimit));
        }
        if (child->Running()) Stop(child);
        // The share answers what the program left behind before the next run starts.
        std::this_thread::sleep_for(kCacheExpiry);
      }
    }
  }
  place.Release();
  std::printf(
      "c. a folder of %d files and %d sub-folders on %s, opened with two clicks from the "
      "launcher started on local disk, %d runs each: Escape to the process's end\n",
      kEscapeFiles, kEscapeFolders, ShareName(kEscapeDelayMs).c_str(), runs);
  for (const Way way : {opening, toggle}) {
    std::printf("   %s\n", way == opening ? "Escape 1 s after the click that opens it:"
                                          : "Escape 1 s after T, the opening listing ended:");
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::printf("   %-24s", programs[p].label.c_str());
      PrintSeries(answers[way][p]);
      if (answers[way][p].missed > 0) {
        std::printf("  no answer within %lld s in %d runs;",
                    static_cast<long long>(kAnswerLimit.count()), answers[way][p].missed);
      }
      std::printf("  reached in %d of %d runs, a thread waiting on the share at the tap in %d\n",
                  reached[way][p], runs, waiting[way][p]);
    }
  }
}

}  // namespace

// ---- d. A page seen before, after its share is mounted again ----

constexpr int kRemountReadDelayMs = 20;

// The device and file numbers of a file, as the mount hands them out.
std::string Numbers(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return "none";
  return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)) + " #" +
         std::to_string(info.st_ino);
}

void RunRemount(Display* display, int damageEvent, e2e::XDriver& driver, int runs,
                const std::vector<Program>& programs, const BenchSetting& setting, Place& place) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::puts("d. skipped: no photos (scripts/bench fetches them)");
    return;
  }
  const std::filesystem::path empty = setting.folder / "remount-empty";
  const std::filesystem::path full = setting.folder / "remount-photos";
  const std::filesystem::path other = setting.folder / "remount-other";
  MakePlaceholderPage(empty, photos, kPageCells - 2);
  const PageFiles files = MakePlaceholderPage(full, photos, kPageCells - 2);
  FillPage(files);
  std::filesystem::create_directories(other);
  std::vector<PageReference> pages(programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (!place.BindLocal(empty)) return;
    const auto without = PageAtRestAfterT(display, driver, programs[p], place.path(),
                                          setting.folder / "program.log");
    // The page at rest as the share lists it (its order is not the local disk's), decoded
    // without waits into a cache home of its own.
    if (!place.MountShare(full, 0)) {
      std::puts("d. skipped: the share could not be mounted");
      return;
    }
    const auto atRest = PageAtRestAfterT(
        display, driver, programs[p], place.path(), setting.folder / "program.log",
        {{"XDG_CACHE_HOME", (setting.folder / "remount-cache-reference").string()}});
    place.Release();
    if (without && atRest) pages[p] = AnalysePage(*atRest, *without);
  }
  const std::string firstName = files.front().first.filename().string();
  std::vector<PhotoTimes> sameMount(programs.size()), newMount(programs.size());
  std::string numbersBefore, numbersAfter;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (pages[p].pictures.empty()) continue;
      // A cache home of the run's own, filled by the first visit.
      const std::filesystem::path home =
          setting.folder / ("remount-cache-" + std::to_string(run) + "-" + std::to_string(p));
      std::filesystem::remove_all(home);
      const std::map<std::string, std::string> environment = {{"XDG_CACHE_HOME", home.string()}};
      if (!place.MountShare(full, 0, kRemountReadDelayMs)) {
        std::puts("d. skipped: the share could not be mounted");
        return;
      }
      // The first visit, to the complete page (the reads of a whole photo take seconds here).
      PhotoTimes firstVisit;
      TimePhotos(display, damageEvent, driver, programs[p], place, setting, pages[p], false,
                 firstVisit, environment);
      numbersBefore = Numbers(place.path() / firstName);
      TimePhotos(display, damageEvent, driver, programs[p], place, setting, pages[p], false,
                 sameMount[p], environment);
      // Mounted again, with something else mounted first and still there, and the files looked
      // up in the reverse order: other device and file numbers, as a disk plugged in again or a
      // share mounted again after a reboot gets.
      place.Release();
      Place between(setting, setting.folder / "share-between");
      between.MountShare(other, 0);
      place.MountShare(full, 0, kRemountReadDelayMs);
      for (auto file = files.rbegin(); file != files.rend(); ++file) {
        struct stat info {};
        stat((place.path() / file->first.filename()).c_str(), &info);
      }
      numbersAfter = Numbers(place.path() / firstName);
      TimePhotos(display, damageEvent, driver, programs[p], place, setting, pages[p], false,
                 newMount[p], environment);
      place.Release();
    }
  }
  std::printf(
      "d. a page of %d photos seen in an earlier run, on %s at %d ms a read (a new process, "
      "its cache home filled by the first visit), %d runs each;\n"
      "   %s was %s on the first mount, %s on the new one;\n"
      "   medians (min-max) in ms from the T tap to the complete page:\n",
      kPageCells - 2, ShareName(0).c_str(), kRemountReadDelayMs, runs, firstName.c_str(),
      numbersBefore.c_str(), numbersAfter.c_str());
  const double decodeMs = PrintDecodeFloor(files);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    for (const auto& [label, times] :
         {std::pair{"same mount", &sameMount[p]}, std::pair{"mounted again", &newMount[p]}}) {
      std::printf("   %-24s %-14s", programs[p].label.c_str(), label);
      PrintSeries(times->complete);
      if (!times->complete.times.empty() && decodeMs > 0) {
        std::printf("  %.3f x the whole decode", Median(times->complete.times) / decodeMs);
      }
      std::printf("\n");
    }
  }
}

// ---- e. Resting on cell after cell of a share that stopped answering ----

constexpr auto kHungRest = 250ms;
constexpr auto kHungTime = 30s;

// The entries of a folder of /proc (a process's threads or open descriptors).
int EntriesOf(const std::filesystem::path& folder) {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    count += 1;
  }
  return count;
}

void RunHungShare(Display* display, e2e::XDriver& driver, int runs,
                  const std::vector<Program>& programs, const BenchSetting& setting, Place& place) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::puts("e. skipped: no photos (scripts/bench fetches them)");
    return;
  }
  const std::filesystem::path full = setting.folder / "hung-photos";
  const std::filesystem::path hold = setting.folder / "hung-hold";
  FillPage(MakePlaceholderPage(full, photos, kPageCells - 2));
  struct Figures {
    std::vector<double> addedThreads, addedFiles;
    Series escape;
  };
  std::vector<Figures> figures(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::filesystem::remove(hold);
      if (!place.MountShare(full, 0, 0, hold)) {
        std::puts("e. skipped: the share could not be mounted");
        return;
      }
      const std::filesystem::path home =
          setting.folder / ("hung-cache-" + std::to_string(run) + "-" + std::to_string(p));
      std::filesystem::remove_all(home);
      LauncherRun shown =
          OpenOnWholeDesktop(display, driver, programs[p], place.path(),
                             setting.folder / "program.log", {{"XDG_CACHE_HOME", home.string()}});
      if (shown.window == 0) continue;
      const e2e::Image list = e2e::Capture(display, shown.window, shown.width, shown.height);
      Tap(driver, XK_t);
      Settle(display, shown.window, shown.width, shown.height, 3s, 90s, &list);
      const std::filesystem::path proc = "/proc/" + std::to_string(shown.child->Pid());
      const int threads = EntriesOf(proc / "task"), files = EntriesOf(proc / "fd");
      std::ofstream(hold).close();  // the share stops answering
      int most = threads, mostFiles = files;
      const Clock::time_point end = Clock::now() + kHungTime;
      for (int cell = 2; Clock::now() < end; cell = cell + 1 < kPageCells ? cell + 1 : 2) {
        // The middle of the cell, whose top-left corner is at (10, 30) + 200 × (column, row).
        driver.MovePointer(10 + 200 * (cell % kPageColumns) + 100,
                           30 + 200 * (cell / kPageColumns) + 100);
        std::this_thread::sleep_for(kHungRest);
        most = std::max(most, EntriesOf(proc / "task"));
        mostFiles = std::max(mostFiles, EntriesOf(proc / "fd"));
      }
      figures[p].addedThreads.push_back(most - threads);
      figures[p].addedFiles.push_back(mostFiles - files);
      figures[p].escape.Add(AnswerToEscape(*shown.child, driver, 10s));
      std::filesystem::remove(hold);  // answers what was left waiting, so the unmount goes on
      if (shown.child->Running()) Stop(shown.child);
      place.Release();
    }
  }
  std::printf(
      "e. a page of %d photos shown from %s, then its reads and listings hang: the pointer rests "
      "%lld ms on cell after cell for %lld s, %d runs each;\n"
      "   medians (min-max): threads and open descriptors added at most, Escape to the process's "
      "end in ms\n",
      kPageCells - 2, ShareName(0).c_str(), static_cast<long long>(kHungRest.count()),
      static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kHungTime).count()),
      runs);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const Figures& f = figures[p];
    if (f.addedThreads.empty()) continue;
    std::printf("   %-24s threads %+5.0f (%+.0f-%+.0f)  descriptors %+5.0f (%+.0f-%+.0f)  Escape",
                programs[p].label.c_str(), Median(f.addedThreads),
                *std::min_element(f.addedThreads.begin(), f.addedThreads.end()),
                *std::max_element(f.addedThreads.begin(), f.addedThreads.end()),
                Median(f.addedFiles), *std::min_element(f.addedFiles.begin(), f.addedFiles.end()),
                *std::max_element(f.addedFiles.begin(), f.addedFiles.end()));
    PrintSeries(f.escape);
    if (f.escape.missed > 0) std::printf("  no end within 10 s in %d runs", f.escape.missed);
    std::printf("\n");
  }
}

// ---- f. Escape while a page loads from the share ----

constexpr int kPageMetaDelayMs = 50;
constexpr int kPageReadDelayMs = 20;

// The files under folder, at any depth.
int FilesUnder(const std::filesystem::path& folder) {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    count += it->is_regular_file(error) ? 1 : 0;
  }
  return count;
}

void RunEscapeWhilePageLoads(Display* display, e2e::XDriver& driver, int runs,
                             const std::vector<Program>& programs, const BenchSetting& setting,
                             Place& place) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  const std::filesystem::path source = setting.folder / "escape-photos";
  if (photos.empty()) {
    std::puts("f. skipped: no photos");
    return;
  }
  FillPage(MakePlaceholderPage(source, photos, kPageCells - 2));
  if (!place.MountShare(source, kPageMetaDelayMs, kPageReadDelayMs)) {
    std::puts("f. skipped: the share could not be mounted");
    return;
  }
  // Escape 1 s after T (the page's files still being looked up) and 6 s after (its pictures
  // being read and decoded).
  const std::chrono::seconds taps[] = {1s, 6s};
  struct Answers {
    Series windowGone, processEnded;
    std::vector<int> entries;
  };
  std::vector<std::vector<Answers>> answers(std::size(taps), std::vector<Answers>(programs.size()));
  for (int run = 0; run < runs; ++run) {
    for (std::size_t t = 0; t < std::size(taps); ++t) {
      for (std::size_t p = 0; p < programs.size(); ++p) {
        Answers& into = answers[t][p];
        const std::filesystem::path home = e2e::MakeTemporaryFolder("tundralux-bench-escape-cache");
        LauncherRun launcher =
            OpenOnWholeDesktop(display, driver, programs[p], place.path(),
                               setting.folder / "program.log", {{"XDG_CACHE_HOME", home.string()}});
        if (launcher.window != 0) {
          Tap(driver, XK_t);
          std::this_thread::sleep_for(taps[t]);
          const EscapeAnswer answer = AnswerToEscapeWithWindow(*launcher.child, driver, display,
                                                               launcher.window, kAnswerLimit);
          into.windowGone.Add(answer.windowGone);
          into.processEnded.Add(answer.processEnded);
          into.entries.push_back(FilesUnder(home));
        } else {
          into.windowGone.Add(std::nullopt);
          into.processEnded.Add(std::nullopt);
        }
        if (launcher.child->Running()) Stop(launcher.child);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        // The share answers what the program left behind before the next run starts.
        std::this_thread::sleep_for(kCacheExpiry);
      }
    }
  }
  place.Release();
  std::printf(
      "f. 43 photos on %s and %d ms a read, Escape tapped while the page loads, %d runs each: "
      "tap to the window's end, tap to the process's end (ms), cache entries written\n",
      ShareName(kPageMetaDelayMs).c_str(), kPageReadDelayMs, runs);
  for (std::size_t t = 0; t < std::size(taps); ++t) {
    std::printf("   Escape %lld s after T:\n", static_cast<long long>(taps[t].count()));
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::printf("   %-24s", programs[p].label.c_str());
      PrintSeries(answers[t][p].windowGone);
      PrintSeries(answers[t][p].processEnded);
      std::printf("   entries:");
      for (const int count : answers[t][p].entries) std::printf(" %d", count);
      std::printf("\n");
    }
  }
}

int RunShare(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
             const BenchSetting& setting, const std::string& parts) {
  if (geteuid() != 0) {
    std::puts("share benchmark skipped: binding and mounting at one path needs root");
    return 0;
  }
  if (const std::string why = e2e::SlowMirror::Unavailable(); !why.empty()) {
    std::printf("share benchmark skipped: %s\n", why.c_str());
    return 0;
  }
  e2e::XDriver driver(serverName);
  Place place(setting, setting.folder / "share");
  if (parts.find('a') != std::string::npos) {
    RunBigFolder(display, damageEvent, driver, runs, programs, setting, place);
  }
  if (parts.find('b') != std::string::npos) {
    RunPhotos(display, damageEvent, driver, runs, programs, setting, place);
  }
  if (parts.find('c') != std::string::npos) {
    RunEscapeInListing(display, driver, runs, programs, setting);
  }
  if (parts.find('d') != std::string::npos) {
    RunRemount(display, damageEvent, driver, runs, programs, setting, place);
  }
  if (parts.find('e') != std::string::npos) {
    RunHungShare(display, driver, runs, programs, setting, place);
  }
  if (parts.find('f') != std::string::npos) {
    RunEscapeWhilePageLoads(display, driver, runs, programs, setting, place);
  }
  return 0;
}

}  // namespace desk
