// rest_bench.cpp — the launcher left alone: in a folder of 20 photos on the whole desktop, the
// CPU of the program and of the X server while the list view, the complete grid and the viewer
// are shown with the pointer still; and T tapped after the list has rested, timed from the tap
// to the first change on screen, less the 180 ms pause that T always makes.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_modes.h"
#include "launcher_session.h"

namespace desk {
namespace {

using namespace std::chrono_literals;

constexpr int kPhotos = 20;
constexpr double kTogglePauseMs = 180.0;

struct RestFigures {
  std::optional<double> list, grid, viewer;  // program + server, CPU seconds a second
  std::optional<double> tAfterRest;          // first change after the pause, ms
};

// CPU seconds a second of the program and the server together over the time.
double RestingRate(pid_t program, pid_t server, double seconds) {
  const double before = CpuSeconds(program) + CpuSeconds(server);
  const Clock::time_point from = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double after = CpuSeconds(program) + CpuSeconds(server);
  return (after - before) / std::chrono::duration<double>(Clock::now() - from).count();
}

RestFigures RestRun(Display* display, int damageEvent, e2e::XDriver& driver, const Program& program,
                    const BenchSetting& setting, const std::filesystem::path& album, pid_t server,
                    double seconds) {
  RestFigures figures;
  LauncherRun run = OpenOnWholeDesktop(display, driver, program, album, setting.folder / "log");
  if (run.window == 0) {
    if (run.child) Stop(run.child);
    return figures;
  }
  const pid_t pid = run.child->Pid();
  figures.list = RestingRate(pid, server, seconds);

  // T after the rest: the first frame that differs from the list.
  const e2e::Image list = e2e::Capture(display, run.window, run.width, run.height);
  {
    DamageWatch watch(display, damageEvent);
    watch.Add(run.window);
    const Clock::time_point start = Clock::now();
    driver.SetKey(XK_t, true);
    FollowFrames(display, watch, start, 10s, run.width, run.height, &driver, XK_t,
                 [&](double at, e2e::Image& frame) {
                   if (frame.rgb == list.rgb) return false;
                   figures.tAfterRest = at - kTogglePauseMs;
                   return true;
                 });
  }
  Settle(display, run.window, run.width, run.height, 1s, 60s, &list);
  std::this_thread::sleep_for(2s);  // the pages around it prefetched
  figures.grid = RestingRate(pid, server, seconds);

  // The third photo opened, the pointer left where it clicked.
  const e2e::Image grid = e2e::Capture(display, run.window, run.width, run.height);
  driver.MovePointer(200 * 2 + 110, 200);
  std::this_thread::sleep_for(50ms);
  driver.SetButton(3, true);
  std::this_thread::sleep_for(150ms);
  driver.SetButton(3, false);
  Settle(display, run.window, run.width, run.height, 1s, 60s, &grid);
  std::this_thread::sleep_for(1s);
  figures.viewer = RestingRate(pid, server, seconds);
  driver.MovePointer(1801, 1001);
  Stop(run.child);
  return figures;
}

void PrintFigure(const char* what, const std::vector<Program>& programs,
                 const std::vector<std::vector<double>>& values, const char* format) {
  std::printf("  %s\n", what);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (values[p].empty()) {
      std::printf("    %-28s not measured\n", programs[p].label.c_str());
      continue;
    }
    const auto [low, high] = std::minmax_element(values[p].begin(), values[p].end());
    std::printf("    %-28s median ", programs[p].label.c_str());
    std::printf(format, Median(values[p]));
    std::printf("   min ");
    std::printf(format, *low);
    std::printf("   max ");
    std::printf(format, *high);
    std::printf("   (%zu runs)\n", values[p].size());
  }
}

}  // namespace

int RunRest(Display* display, int damageEvent, int runs, double seconds, pid_t server,
            const std::vector<Program>& programs, const BenchSetting& setting) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.size() < kPhotos) {
    std::printf("rest benchmark skipped: fewer than %d photos in %s\n", kPhotos,
                setting.photos.c_str());
    return 0;
  }
  const std::filesystem::path album = setting.folder / "rest";
  std::filesystem::create_directory(album);
  for (std::size_t i = 0; i < kPhotos; ++i) {
    std::filesystem::copy_file(photos[i], album / photos[i].filename());
  }
  e2e::XDriver driver(serverName);
  enum { kList, kGrid, kViewer, kT, kFigures };
  std::vector<std::vector<std::vector<double>>> values(
      kFigures, std::vector<std::vector<double>>(programs.size()));
  // In turn, so that a slower moment of the machine falls on every program alike.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const RestFigures figures =
          RestRun(display, damageEvent, driver, programs[p], setting, album, server, seconds);
      if (figures.list) values[kList][p].push_back(*figures.list);
      if (figures.grid) values[kGrid][p].push_back(*figures.grid);
      if (figures.viewer) values[kViewer][p].push_back(*figures.viewer);
      if (figures.tAfterRest) values[kT][p].push_back(*figures.tAfterRest);
    }
  }
  std::printf(
      "at rest in %d photos on the whole desktop, pointer still, %.0f s each: CPU seconds a second "
      "of the program and the X server together; %d runs\n",
      kPhotos, seconds, runs);
  PrintFigure("list view:", programs, values[kList], "%6.4f");
  PrintFigure("complete grid:", programs, values[kGrid], "%6.4f");
  PrintFigure("viewer:", programs, values[kViewer], "%6.4f");
  PrintFigure("T after the list's rest, first change after the 180 ms pause (ms):", programs,
              values[kT], "%6.1f");
  return 0;
}

}  // namespace desk
