// open_bench.cpp — opening the largest photo of a page of real photos (the grid of the grid
// benchmark) with a right click after the pointer rested on its cell for no time, 300 ms and
// 1.5 s: from the press to the first change on the window and to the viewer's final frame (the
// frame at rest), beside the photo's pure decode (libjpeg-turbo, one thread, read beforehand);
// and the resident memory with the photo in the viewer beside the list view's.
#include <X11/keysym.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "desktop_modes.h"
#include "launcher_session.h"

namespace desk {
namespace {

using namespace std::chrono_literals;

// The launcher pauses 350 ms after the click's decode, before the viewer's first frame.
constexpr double kOpenPauseMs = 350.0;
constexpr std::chrono::milliseconds kRests[] = {0ms, 300ms, 1500ms};

struct OpenTimes {
  std::optional<double> firstChange, finalFrame;
  long listKb = 0, gridKb = 0, viewerKb = 0;
};

// Whether at least a fiftieth of the pixels differ: the picture, not the crosshair following
// the pointer that has just moved onto the cell.
bool ChangedMuch(const e2e::Image& a, const e2e::Image& b) {
  if (a.rgb.size() != b.rgb.size()) return true;
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    differing +=
        a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  }
  return differing * 50 >= a.rgb.size() / 3;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The photo's pixel count from its header (0 when it is no JPEG turbojpeg reads).
long long PixelsOf(const std::filesystem::path& photo) {
  const std::vector<unsigned char> bytes = ReadAll(photo);
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  const bool read = tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height,
                                        &subsampling, &colourspace) == 0;
  tjDestroy(handle);
  return read ? static_cast<long long>(width) * height : 0;
}

// The whole photo decoded on one thread, read beforehand: the median of five, in ms.
double PureDecodeMs(const std::filesystem::path& photo) {
  const std::vector<unsigned char> bytes = ReadAll(photo);
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                      &colourspace);
  std::vector<unsigned char> out(std::size_t{4} * width * height);
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    tjDecompress2(handle, bytes.data(), bytes.size(), out.data(), width, 0, height, TJPF_RGBA, 0);
    times.push_back(Milliseconds(start, Clock::now()));
  }
  tjDestroy(handle);
  return Median(times);
}

// One run: the page at rest, the pointer onto the photo's cell, resting there, a right click;
// the damage followed until the window has shown the same frame for five seconds.
OpenTimes OpenRun(Display* display, int damageEvent, e2e::XDriver& driver, const Program& program,
                  const BenchSetting& setting, const std::filesystem::path& page, int cell,
                  std::chrono::milliseconds rest) {
  OpenTimes times;
  driver.MovePointer(1801, 1001);
  LauncherRun run =
      OpenOnWholeDesktop(display, driver, program, page, setting.folder / "program.log");
  if (run.window == 0) {
    Stop(run.child);
    return times;
  }
  const e2e::Image list = e2e::Capture(display, run.window, run.width, run.height);
  times.listKb = ResidentKb(run.child->Pid());
  Tap(driver, XK_t);
  Settle(display, run.window, run.width, run.height, 2s, 90s, &list);
  times.gridKb = ResidentKb(run.child->Pid());
  const int column = cell % kPageColumns, row = cell / kPageColumns;
  driver.MovePointer(200 * column + 110, 200 * row + 200);
  std::this_thread::sleep_for(rest);
  DamageWatch watch(display, damageEvent);
  watch.Add(run.window);
  const e2e::Image before = e2e::Capture(display, run.window, run.width, run.height);
  while (watch.Next(Clock::now()) != 0) {
  }
  const Clock::time_point start = Clock::now();
  driver.SetButton(3, true);
  bool held = true;
  // The first change of much of the window, then every change until five quiet seconds (the
  // stand-in may stay that long on a busy machine).
  std::optional<double> first;
  double last = 0.0;
  e2e::Image shown = before;
  Clock::time_point quietSince = Clock::now();
  while (Clock::now() - start < 60s && (!first || Clock::now() - quietSince < 5s)) {
    Clock::time_point reported;
    const Window damaged = watch.NextWhole(Clock::now() + 100ms, reported);
    if (held && Clock::now() - start >= 100ms) {
      driver.SetButton(3, false);
      held = false;
    }
    if (damaged == 0) continue;
    const double at = Milliseconds(start, reported);
    e2e::Image now = e2e::Capture(display, run.window, run.width, run.height);
    if (now.rgb == shown.rgb) continue;
    if (!first && ChangedMuch(now, before)) first = at;
    last = at;
    shown = std::move(now);
    quietSince = Clock::now();
  }
  if (held) driver.SetButton(3, false);
  if (first) {
    times.firstChange = first;
    times.finalFrame = last;
  }
  times.viewerKb = ResidentKb(run.child->Pid());
  Stop(run.child);
  return times;
}

}  // namespace

int RunOpen(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
            const BenchSetting& setting) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::puts(
        "open benchmark skipped: no photos; scripts/bench fetches them into "
        "build/bench-photos once, or set TUNDRALUX_BENCH_PHOTOS to a folder of JPEGs");
    return 0;
  }
  e2e::XDriver driver(serverName);
  const std::filesystem::path page = setting.folder / "page";
  const PageFiles files = MakePlaceholderPage(page, photos, kPageCells - 2);
  FillPage(files);
  const auto largest = std::max_element(
      files.begin(), files.end(),
      [](const auto& a, const auto& b) { return PixelsOf(a.second) < PixelsOf(b.second); });
  const std::string name = largest->first.filename().string();
  const int cell = ListingNumber(page, name) - 1;
  if (cell < 0 || cell >= kPageCells) {
    std::puts("open benchmark skipped: the largest photo is not on the first page");
    return 0;
  }
  const double decodeMs = PureDecodeMs(largest->second);
  const double pictureMb = static_cast<double>(PixelsOf(largest->second)) * 4 / 1e6;

  std::printf(
      "opening %s (%.1f MP, %.1f MB decoded) from the page of %zu photos, %d runs each;\n"
      "its pure decode (libjpeg-turbo, one thread, read beforehand): %.1f ms.\n"
      "Medians in ms from the press; 'final' is less the %.0f ms pause; ratios to the pure "
      "decode:\n",
      name.c_str(), pictureMb / 4, pictureMb, files.size(), runs, decodeMs, kOpenPauseMs);
  for (const Program& program : programs) {
    for (const auto rest : kRests) {
      std::vector<double> first, final, extraMb, gridMb;
      for (int run = 0; run < runs; ++run) {
        const OpenTimes times =
            OpenRun(display, damageEvent, driver, program, setting, page, cell, rest);
        if (times.firstChange) first.push_back(*times.firstChange);
        if (times.finalFrame) final.push_back(*times.finalFrame - kOpenPauseMs);
        if (times.listKb > 0 && times.viewerKb > 0) {
          extraMb.push_back(static_cast<double>(times.viewerKb - times.listKb) * 1024 / 1e6);
          gridMb.push_back(static_cast<double>(times.gridKb - times.listKb) * 1024 / 1e6);
        }
        std::this_thread::sleep_for(200ms);
      }
      std::printf("  %-28s rest %5lld ms:", program.label.c_str(),
                  static_cast<long long>(rest.count()));
      if (first.empty() || final.empty()) {
        std::puts(" no viewer frame seen");
        continue;
      }
      std::printf(
          " first change %7.1f (%.2f x), final %7.1f (%.2f x); viewer - list %6.1f MB "
          "(%.2f x the picture; grid - list %.1f MB)\n",
          Median(first), Median(first) / decodeMs, Median(final), Median(final) / decodeMs,
          Median(extraMb), Median(extraMb) / pictureMb, Median(gridMb));
    }
  }
  return 0;
}

}  // namespace desk
