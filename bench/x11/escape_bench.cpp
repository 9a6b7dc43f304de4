// escape_bench.cpp — the launcher in front of a slow share (the slow mirror: every read of at
// most 64 KiB waits 50 ms). Escape tapped while the thumbnail grid waits for its cells, and
// while the viewer decodes one large photo: the time from the tap to the process's end, or "no
// answer" within 30 s (it is killed then). And the start-up in a folder of 3000 entries whose
// every metadata call waits: the first complete frame, beside the same folder read directly.
// And Escape with every core busy (the benchmark run beside one busy loop a core): in the list
// view 0.3 s and 1 s after the window appears, while the grid's page loads and while the viewer
// decodes a large photo, beside a peer's own quit key.
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "desktop_modes.h"
#include "launcher_session.h"
#include "slow_mirror.h"

namespace desk {
namespace {

using namespace std::chrono_literals;
using e2e::SlowMirror;
using e2e::SlowMirrorOptions;

constexpr auto kAnswerLimit = 30s;
constexpr auto kEscapeAfter = 2s;
constexpr int kReadDelayMs = 50;
constexpr int kListingEntries = 3000;
constexpr int kListingMetaDelayMs = 5;

// Most of the lower band of the cell, where a landscape picture sits, is lit, in many colours:
// a photo, not a plain placeholder.
bool CellShowsPicture(const e2e::Image& frame, int column, int row) {
  int lit = 0, all = 0;
  std::set<std::uint32_t> colours;
  for (int y = 200 * row + 170; y < 200 * row + 226; ++y) {
    for (int x = 200 * column + 30; x < 200 * column + 190; ++x) {
      all += 1;
      lit += frame.At(x, y) != 0 ? 1 : 0;
      colours.insert(frame.At(x, y));
    }
  }
  return lit * 10 >= all * 3 && colours.size() >= 64;
}

enum class Waiting { grid, viewer };

// One run: the launcher in the mirrored folder, brought to the wait, Escape tapped 2 s in.
// The answer, or nothing; failed is set when the run never reached the wait.
std::optional<double> EscapeRun(Display* display, e2e::XDriver& driver, const Program& program,
                                const BenchSetting& setting, const SlowMirror& mirror,
                                Waiting waiting, const std::string& photoName, bool& failed) {
  LauncherRun run = OpenOnWholeDesktop(display, driver, program, mirror.MountPoint(),
                                       setting.folder / "program.log");
  failed = run.window == 0;
  std::optional<double> answer;
  if (!failed) {
    Clock::time_point waitFrom = Clock::now();
    Tap(driver, XK_t);
    if (waiting == Waiting::viewer) {
      const int cell = ListingNumber(mirror.MountPoint(), photoName) - 1;
      const int column = cell % kPageColumns, row = cell / kPageColumns;
      failed = cell < 0 ||
               !e2e::WaitUntil(
                   [&] {
                     return CellShowsPicture(
                         e2e::Capture(display, run.window, run.width, run.height), column, row);
                   },
                   120s);
      if (!failed) {
        // A right click on the thumbnail opens the viewer, which decodes the whole photo.
        driver.MovePointer(200 * column + 110, 200 * row + 200);
        std::this_thread::sleep_for(200ms);
        waitFrom = Clock::now();
        driver.SetButton(3, true);
        std::this_thread::sleep_for(250ms);
        driver.SetButton(3, false);
      }
    }
    if (!failed) {
      std::this_thread::sleep_until(waitFrom + kEscapeAfter);
      // What the window shows when Escape is tapped, to check what was waited for.
      const char* shots = std::getenv("TUNDRALUX_BENCH_SHOTS");
      if (shots != nullptr && *shots != '\0') {
        const char* name = waiting == Waiting::grid ? "escape-grid.png" : "escape-viewer.png";
        e2e::SavePng((std::filesystem::path(shots) / name).string(),
                     e2e::Capture(display, run.window, run.width, run.height));
      }
      answer = AnswerToEscape(*run.child, driver, kAnswerLimit);
    }
    driver.MovePointer(1801, 1001);
  }
  if (run.child->Running()) Stop(run.child);
  return answer;
}

void PrintAnswers(const char* what, const std::vector<Program>& programs,
                  const std::vector<std::vector<std::optional<double>>>& answers,
                  const std::vector<int>& failures) {
  std::printf("  %s\n", what);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> times;
    int none = 0;
    for (const auto& answer : answers[p]) {
      if (answer) {
        times.push_back(*answer);
      } else {
        none += 1;
      }
    }
    std::printf("    %-24s", programs[p].label.c_str());
    if (!times.empty()) {
      const auto [low, high] = std::minmax_element(times.begin(), times.end());
      std::printf(" median %8.1f ms (%.0f-%.0f) in %zu runs", Median(times), *low, *high,
                  times.size());
    }
    if (none > 0) std::printf("%s no answer in %d runs", times.empty() ? "" : ";", none);
    if (failures[p] > 0) std::printf(" (%d runs never reached the wait)", failures[p]);
    std::printf("\n");
  }
}

// The grid's page of photos, and a folder of the largest photo alone for the viewer.
struct EscapeFolders {
  std::filesystem::path page;
  std::filesystem::path single;
  std::filesystem::path large;  // the photo the single folder holds a copy of
};
// Nothing when there are no photos (said so, for what).
std::optional<EscapeFolders> MakeEscapeFolders(const BenchSetting& setting, const char* what) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::printf(
        "%s skipped: no photos; scripts/bench fetches them into build/bench-photos once, or set "
        "TUNDRALUX_BENCH_PHOTOS to a folder of JPEGs\n",
        what);
    return std::nullopt;
  }
  const std::filesystem::path page = setting.folder / "page";
  FillPage(MakePlaceholderPage(page, photos, kPageCells - 2));
  const std::filesystem::path large =
      *std::max_element(photos.begin(), photos.end(), [](const auto& a, const auto& b) {
        return std::filesystem::file_size(a) < std::filesystem::file_size(b);
      });
  const std::filesystem::path single = setting.folder / "single";
  FillPage(MakePlaceholderPage(single, {large}, 1));
  return EscapeFolders{page, single, large};
}

std::unique_ptr<SlowMirror> MountMirror(const BenchSetting& setting,
                                        const std::filesystem::path& source,
                                        SlowMirrorOptions options) {
  if (const std::string why = SlowMirror::Unavailable(); !why.empty()) {
    std::printf("slow-share benchmark skipped: %s\n", why.c_str());
    return nullptr;
  }
  auto mirror =
      std::make_unique<SlowMirror>(setting.binaries / "tundralux_slow_mirror", source, options);
  if (!mirror->Mounted()) {
    std::printf("slow-share benchmark skipped: the slow mirror did not mount: %s\n",
                mirror->Problem().c_str());
    return nullptr;
  }
  return mirror;
}

}  // namespace

int RunEscape(Display* display, int runs, const std::vector<Program>& programs,
              const BenchSetting& setting) {
  const auto folders = MakeEscapeFolders(setting, "escape benchmark");
  if (!folders) return 0;
  const auto& [page, single, large] = *folders;
  e2e::XDriver driver(serverName);

  const SlowMirrorOptions slow{.readDelayMs = kReadDelayMs, .metaDelayMs = 0};
  auto pageMirror = MountMirror(setting, page, slow);
  auto singleMirror = pageMirror ? MountMirror(setting, single, slow) : nullptr;
  if (!pageMirror || !singleMirror) return 0;

  const std::size_t count = programs.size();
  std::vector<std::vector<std::optional<double>>> grid(count), viewer(count);
  std::vector<int> gridFailures(count, 0), viewerFailures(count, 0);
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < count; ++p) {
      bool failed = false;
      const auto answer =
          EscapeRun(display, driver, programs[p], setting, *pageMirror, Waiting::grid, "", failed);
      if (failed) {
        gridFailures[p] += 1;
      } else {
        grid[p].push_back(answer);
      }
    }
    for (std::size_t p = 0; p < count; ++p) {
      bool failed = false;
      const auto answer = EscapeRun(display, driver, programs[p], setting, *singleMirror,
                                    Waiting::viewer, large.filename().string(), failed);
      if (failed) {
        viewerFailures[p] += 1;
      } else {
        viewer[p].push_back(answer);
      }
    }
  }
  std::printf(
      "Escape on a slow share (%d ms for every read of at most 64 KiB), tapped %lld s "
      "into the wait, %d runs each: tap to the process's end (no answer: not within "
      "%lld s)\n",
      kReadDelayMs, static_cast<long long>(kEscapeAfter.count()), runs,
      static_cast<long long>(kAnswerLimit.count()));
  PrintAnswers("grid waiting for its cells (T on 43 photos):", programs, grid, gridFailures);
  const std::string viewerWhat = "viewer decoding one photo of " +
                                 std::to_string(std::filesystem::file_size(large) / 1000000) +
                                 " MB (" + large.filename().string() + "):";
  PrintAnswers(viewerWhat.c_str(), programs, viewer, viewerFailures);
  return 0;
}

namespace {

enum class BusyCase { list300, list1000, grid, viewer, count };

// One run of a case on local disk: the time from the Escape tap to the process's end, or
// nothing; failed is set when the run never got to the moment of the tap.
std::optional<double> BusyEscapeRun(Display* display, e2e::XDriver& driver, const Program& program,
                                    const BenchSetting& setting, BusyCase busy,
                                    const std::filesystem::path& page,
                                    const std::filesystem::path& single, const std::string& photo,
                                    bool& failed) {
  const std::filesystem::path log = setting.folder / "program.log";
  failed = true;
  std::unique_ptr<e2e::ChildProcess> child;
  if (busy == BusyCase::list300 || busy == BusyCase::list1000) {
    child = Start(program, setting.folder, log);
    int width = 0, height = 0;
    if (e2e::WaitUntil([&] { return MainWindow(display, width, height) != 0; }, 30s)) {
      std::this_thread::sleep_for(busy == BusyCase::list300 ? 300ms : 1000ms);
      failed = false;
    }
  } else {
    LauncherRun run =
        OpenOnWholeDesktop(display, driver, program, busy == BusyCase::grid ? page : single, log);
    child = std::move(run.child);
    if (run.window != 0 && busy == BusyCase::grid) {
      // Escape while the page's cells are decoded.
      Tap(driver, XK_t);
      std::this_thread::sleep_for(200ms);
      failed = false;
    } else if (run.window != 0) {
      const e2e::Image list = e2e::Capture(display, run.window, run.width, run.height);
      Tap(driver, XK_t);
      Settle(display, run.window, run.width, run.height, 1s, 60s, &list);
      const int cell = ListingNumber(single, photo) - 1;
      if (cell >= 0) {
        // Pressed as soon as the pointer is there, before any decode ahead: Escape comes
        // while the click's own decode runs.
        driver.MovePointer(200 * (cell % kPageColumns) + 110, 200 * (cell / kPageColumns) + 200);
        std::this_thread::sleep_for(20ms);
        driver.SetButton(3, true);
        std::this_thread::sleep_for(150ms);
        driver.SetButton(3, false);
        std::this_thread::sleep_for(150ms);
        failed = false;
      }
    }
  }
  std::optional<double> answer;
  if (!failed) answer = AnswerToEscape(*child, driver, kAnswerLimit);
  driver.MovePointer(1801, 1001);
  if (child->Running()) Stop(child);
  return answer;
}

// A peer showing the large photo, ended by its own quit key 1 s after its window appears.
std::optional<double> PeerQuitRun(Display* display, e2e::XDriver& driver, const Program& program,
                                  const BenchSetting& setting, const std::filesystem::path& photo,
                                  bool& failed) {
  Program shown = program;
  shown.arguments.push_back(photo.string());
  auto child = Start(shown, setting.folder, setting.folder / "peer.log");
  int width = 0, height = 0;
  Window window = 0;
  failed = !e2e::WaitUntil([&] { return (window = MainWindow(display, width, height)) != 0; }, 30s);
  std::optional<double> answer;
  if (!failed) {
    // The keyboard goes where the pointer is: into the peer's window.
    int left = 0, top = 0;
    Window inside = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &inside);
    driver.MovePointer(left + width / 2, top + height / 2);
    std::this_thread::sleep_for(1s);
    answer = AnswerToEscape(*child, driver, kAnswerLimit, XK_q);
    driver.MovePointer(1801, 1001);
  }
  if (child->Running()) Stop(child);
  return answer;
}

}  // namespace

int RunBusyEscape(Display* display, int runs, const std::vector<Program>& programs,
                  const BenchSetting& setting, const std::string& parts) {
  const auto folders = MakeEscapeFolders(setting, "busy escape benchmark");
  if (!folders) return 0;
  const auto& [page, single, large] = *folders;
  e2e::XDriver driver(serverName);

  const std::size_t count = programs.size();
  const auto cases = static_cast<std::size_t>(BusyCase::count);
  std::vector<std::vector<std::vector<std::optional<double>>>> answers(
      cases, std::vector<std::vector<std::optional<double>>>(count));
  std::vector<std::vector<int>> failures(cases, std::vector<int>(count, 0));
  for (int run = 0; run < runs; ++run) {
    for (std::size_t c = 0; c < cases; ++c) {
      if (parts.find(static_cast<char>('a' + c)) == std::string::npos) continue;
      for (std::size_t p = 0; p < count; ++p) {
        bool failed = false;
        const bool peer = programs[p].label == "nsxiv" || programs[p].label == "feh";
        // A peer has no list or grid of its own here: it is timed once a run, showing the photo.
        if (peer && c != static_cast<std::size_t>(parts.front() - 'a')) continue;
        const auto answer =
            peer ? PeerQuitRun(display, driver, programs[p], setting, large, failed)
                 : BusyEscapeRun(display, driver, programs[p], setting, static_cast<BusyCase>(c),
                                 page, single, large.filename().string(), failed);
        if (failed) {
          failures[c][p] += 1;
        } else {
          answers[c][p].push_back(answer);
        }
      }
    }
  }
  std::printf(
      "Escape with every core busy (run it beside one busy loop a core), %d runs each: tap to "
      "the process's end (no answer: not within %lld s); a peer is timed on its own quit key "
      "(q), 1 s after its window shows the photo, under the first case\n",
      runs, static_cast<long long>(kAnswerLimit.count()));
  const char* what[] = {
      "list view, 0.3 s after the window appears:", "list view, 1 s after the window appears:",
      "grid, 0.2 s after T on 43 photos:",
      "viewer, 0.3 s into the click's decode of the largest photo:"};
  for (std::size_t c = 0; c < cases; ++c) {
    if (parts.find(static_cast<char>('a' + c)) == std::string::npos) continue;
    PrintAnswers(what[c], programs, answers[c], failures[c]);
  }
  return 0;
}

int RunListing(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
               const BenchSetting& setting) {
  const std::filesystem::path folder = setting.folder / "listing";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kListingEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "entry-%04d.txt", i);
    std::ofstream(folder / name).close();
  }
  auto mirror = MountMirror(setting, folder,
                            {.readDelayMs = kReadDelayMs, .metaDelayMs = kListingMetaDelayMs});
  if (!mirror) return 0;
  struct Place {
    const char* label;
    std::filesystem::path path;
  };
  const Place places[] = {{"read directly", folder}, {"on the slow share", mirror->MountPoint()}};

  // The first complete frame: the start-up view at rest.
  const auto firstFrame = [&](const Program& program, const std::filesystem::path& where,
                              const e2e::Image* settled, e2e::Image* atRest) {
    std::optional<double> time;
    DamageWatch watch(display, damageEvent);
    const Clock::time_point start = Clock::now();
    auto child = Start(program, where, setting.folder / "program.log");
    if (settled == nullptr) {
      int width = 0, height = 0;
      e2e::WaitUntil([&] { return MainWindow(display, width, height) != 0; }, 60s);
      const Window window = MainWindow(display, width, height);
      if (window != 0) *atRest = Settle(display, window, width, height, 2s, 60s);
    } else {
      while (!time) {
        Clock::time_point at;
        const Window damaged = watch.NextWhole(start + 60s, at);
        if (damaged == 0) break;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, damaged, &attributes) == 0) continue;
        if (attributes.width != settled->width || attributes.height != settled->height) continue;
        if (e2e::Capture(display, damaged, settled->width, settled->height).rgb == settled->rgb) {
          time = Milliseconds(start, at);
        }
      }
    }
    Stop(child);
    return time;
  };

  std::printf(
      "start-up in a folder of %d entries, %d runs each: process start to the first "
      "complete frame (the slow share: %d ms for every getattr, readdir and open)\n",
      kListingEntries, runs, kListingMetaDelayMs);
  for (const Program& program : programs) {
    std::vector<double> medians;
    for (const Place& place : places) {
      e2e::Image settled;
      firstFrame(program, place.path, nullptr, &settled);
      std::vector<double> times;
      for (int run = 0; run < runs && !settled.rgb.empty(); ++run) {
        if (const auto time = firstFrame(program, place.path, &settled, nullptr)) {
          times.push_back(*time);
        }
      }
      std::printf("  %-24s %-18s", program.label.c_str(), place.label);
      if (times.empty()) {
        std::puts(" no complete frame seen");
        medians.push_back(0.0);
        continue;
      }
      const auto [low, high] = std::minmax_element(times.begin(), times.end());
      std::printf(" median %8.1f ms (%.0f-%.0f)\n", Median(times), *low, *high);
      medians.push_back(Median(times));
    }
    if (medians[0] > 0.0 && medians[1] > 0.0) {
      std::printf("  %-24s ratio slow share / directly: %.2f\n", program.label.c_str(),
                  medians[1] / medians[0]);
    }
  }
  return 0;
}

}  // namespace desk
