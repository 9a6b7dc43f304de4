// grid_fill_bench.cpp — the thumbnail page filling in, as seen on the window: a page of real
// photos on the whole desktop (45 cells of 200), timed from the T tap that shows it to the
// first picture on screen, to a quarter of its pictures and to the complete page (the frame at
// rest), each at the damage report after which the window showed it, and the process's peak
// memory (VmHWM) once the page is complete, and the main thread's processor time from the tap
// to the complete page (in all, and per frame shown). nsxiv's thumbnail mode on the same photos is
// timed the same way from its start. The floors beside them: libjpeg-turbo decoding the same photos
// whole on one thread, and the sampled floor, the least a 200-pixel cell's exact samples need:
// libjpeg-turbo on two threads, every row no sample reads skipped (jpeg_skip_scanlines).
#include <X11/keysym.h>
#include <turbojpeg.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_modes.h"
#include "launcher_session.h"
#include "page_pictures.h"
#include "test_folder.h"

namespace desk {
namespace {

using namespace std::chrono_literals;

constexpr auto kFillLimit = 90s;

struct FillTimes {
  std::optional<double> first, quarter, complete;
  int frames = 0;  // frames shown from the start to the complete page, that one included
  std::optional<double> peakMegabytes;  // the process's VmHWM once the page is complete
  std::optional<double> mainThreadMs;   // the main thread's processor time, tap to complete
};

// The processor time a process's main thread has had so far (its scheduler statistics, in
// nanoseconds), in milliseconds.
std::optional<double> MainThreadMilliseconds(const e2e::ChildProcess& child) {
  const std::string pid = std::to_string(child.Pid());
  std::ifstream stats("/proc/" + pid + "/task/" + pid + "/schedstat");
  double nanoseconds = 0;
  if (!(stats >> nanoseconds)) return std::nullopt;
  return nanoseconds / 1e6;
}

// A process's peak resident memory so far, in megabytes.
std::optional<double> PeakMegabytes(const e2e::ChildProcess& child) {
  std::ifstream status("/proc/" + std::to_string(child.Pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return std::nullopt;
}

bool IsNsxiv(const Program& program) {
  return program.label == "nsxiv";
}

// Follows the damage of the watched windows from start until the page is complete (or the
// limit); the key held at start is released after 100 ms.
FillTimes FollowFill(Display* display, DamageWatch& watch, Clock::time_point start,
                     const PageReference& page, e2e::XDriver* driver, unsigned long heldKey) {
  FillTimes times;
  const int quarter = (static_cast<int>(page.pictures.size()) + 3) / 4;
  std::vector<std::uint8_t> shown;
  FollowFrames(display, watch, start, kFillLimit, page.settled.width, page.settled.height, driver,
               heldKey, [&](double at, e2e::Image& frame) {
                 if (frame.rgb == shown) return false;
                 times.frames += 1;
                 const PageProgress progress = MeasurePage(page, frame);
                 shown = std::move(frame.rgb);
                 if (!times.first && progress.begun > 0) times.first = at;
                 if (!times.quarter && progress.shown >= quarter) times.quarter = at;
                 if (progress.shown == static_cast<int>(page.pictures.size())) times.complete = at;
                 return times.complete.has_value();
               });
  return times;
}

FillTimes LauncherFill(Display* display, int damageEvent, e2e::XDriver& driver,
                       const Program& program, const BenchSetting& setting,
                       const std::filesystem::path& page, const PageReference& reference,
                       const std::map<std::string, std::string>& environment = {}) {
  LauncherRun run = OpenOnWholeDesktop(display, driver, program, page,
                                       setting.folder / "program.log", environment);
  FillTimes times;
  if (run.window != 0) {
    DamageWatch watch(display, damageEvent);
    watch.Add(run.window);
    while (watch.Next(Clock::now()) != 0) {
    }
    const std::optional<double> mainBefore = MainThreadMilliseconds(*run.child);
    const Clock::time_point start = Clock::now();
    driver.SetKey(XK_t, true);
    times = FollowFill(display, watch, start, reference, &driver, XK_t);
    if (times.complete) {
      times.peakMegabytes = PeakMegabytes(*run.child);
      const std::optional<double> mainAfter = MainThreadMilliseconds(*run.child);
      if (mainBefore && mainAfter) times.mainThreadMs = *mainAfter - *mainBefore;
    }
  }
  Stop(run.child);
  return times;
}

Program NsxivOn(const Program& program, const PageFiles& files) {
  Program shown = program;
  // Thumbnail mode, no bar, the whole screen.
  shown.arguments.insert(shown.arguments.end(), {"-t", "-b", "-g", "1920x1080+0+0"});
  for (const auto& [file, photo] : files) shown.arguments.push_back(file.string());
  return shown;
}

// nsxiv from its start, with a thumbnail cache of its own that starts empty every time.
FillTimes NsxivFill(Display* display, int damageEvent, const Program& program,
                    const BenchSetting& setting, const PageReference* reference,
                    e2e::Image* atRest) {
  const std::filesystem::path cache = e2e::MakeTemporaryFolder("tundralux-bench-nsxiv-cache");
  FillTimes times;
  {
    DamageWatch watch(display, damageEvent);
    const Clock::time_point start = Clock::now();
    auto child = Start(program, setting.folder, setting.folder / "program.log",
                       {{"XDG_CACHE_HOME", cache.string()}});
    if (reference != nullptr) {
      times = FollowFill(display, watch, start, *reference, nullptr, 0);
      if (times.complete) times.peakMegabytes = PeakMegabytes(*child);
    } else {
      int width = 0, height = 0;
      e2e::WaitUntil([&] { return MainWindow(display, width, height) != 0; }, 30s);
      const Window window = MainWindow(display, width, height);
      if (window != 0) *atRest = Settle(display, window, width, height, 3s, kFillLimit);
    }
    Stop(child);
  }
  std::error_code ignored;
  std::filesystem::remove_all(cache, ignored);
  return times;
}

void PrintColumn(const std::vector<double>& values) {
  if (values.empty()) {
    std::printf(" %18s", "never");
    return;
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf(" %7.1f (%5.0f-%5.0f)", Median(values), *low, *high);
}

// The runs of one program in one setting.
struct FillSeries {
  std::vector<double> first, quarter, complete, frames, peak, mainThread, mainPerFrame;

  void Add(const FillTimes& times) {
    if (times.first) first.push_back(*times.first);
    if (times.quarter) quarter.push_back(*times.quarter);
    if (times.complete) {
      complete.push_back(*times.complete);
      frames.push_back(times.frames);
    }
    if (times.peakMegabytes) peak.push_back(*times.peakMegabytes);
    if (times.mainThreadMs) {
      mainThread.push_back(*times.mainThreadMs);
      if (times.frames > 0) mainPerFrame.push_back(*times.mainThreadMs / times.frames);
    }
  }
  void Print(const std::string& label, std::size_t pictures, int runs) const {
    std::printf("  %-32s", label.c_str());
    PrintColumn(first);
    PrintColumn(quarter);
    PrintColumn(complete);
    PrintColumn(peak);
    std::printf("  %zu (%zu of %d runs complete), %.0f\n", pictures, complete.size(), runs,
                frames.empty() ? 0.0 : Median(frames));
    if (!mainThread.empty()) {
      std::printf("  %-32s main thread, tap to complete:", "");
      PrintColumn(mainThread);
      std::printf(" ms; per frame shown:");
      PrintColumn(mainPerFrame);
      std::printf(" ms\n");
    }
  }
};

using PhotoBytes = std::vector<std::vector<unsigned char>>;

PhotoBytes ReadPhotos(const PageFiles& files) {
  PhotoBytes photos;
  for (const auto& [file, photo] : files) {
    std::ifstream in(photo, std::ios::binary);
    photos.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return photos;
}

// The rows a 200-pixel cell's samples read, as scanlines counted from the top, ascending: the
// walk's positions up from the bottom row, in single-precision steps of
// 1 / (0.5 / (longer side / 200)).
std::vector<JDIMENSION> SampledScanlines(JDIMENSION width, JDIMENSION height) {
  const float step = 1.0f / (0.5f / (static_cast<float>(std::max(width, height)) / 200.0f));
  std::vector<JDIMENSION> scanlines;
  for (float sum = 0.0f; sum < static_cast<float>(height);) {
    scanlines.push_back(height - 1 - static_cast<JDIMENSION>(sum));
    const float next = sum + step;
    if (!(next > sum)) break;
    sum = next;
  }
  std::sort(scanlines.begin(), scanlines.end());
  scanlines.erase(std::unique(scanlines.begin(), scanlines.end()), scanlines.end());
  return scanlines;
}

// One photo as the sampled floor decodes it: every scan's blocks, but only the scanlines the
// samples read, the rows between them skipped.
void DecodeSampled(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& line) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    line.resize(std::size_t{info.output_width} * 4);
    for (const JDIMENSION scanline : SampledScanlines(info.output_width, info.output_height)) {
      if (scanline > info.output_scanline) {
        jpeg_skip_scanlines(&info, scanline - info.output_scanline);
      }
      JSAMPROW row = line.data();
      jpeg_read_scanlines(&info, &row, 1);
    }
    // The bottom row is always sampled, so every scanline has been read or skipped.
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
}

double SampledFloorMilliseconds(const PhotoBytes& photos) {
  std::atomic<std::size_t> next{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&photos, &next] {
      std::vector<unsigned char> line;
      for (std::size_t i = next++; i < photos.size(); i = next++) DecodeSampled(photos[i], line);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return Milliseconds(start, Clock::now());
}

}  // namespace

// libjpeg-turbo on one thread over the same photos, read beforehand: whole pictures, and at
// 1/8 scale (the smallest its DCT scaling gives, about what a 200-pixel cell needs). Gives the
// whole pictures' time.
double PrintDecodeFloor(const PageFiles& files) {
  const PhotoBytes photos = ReadPhotos(files);
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> out;
  std::vector<double> whole, eighth;
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (const int scale : {1, 8}) {
      const Clock::time_point start = Clock::now();
      for (const auto& bytes : photos) {
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                &colourspace) != 0) {
          continue;
        }
        const int scaledWidth = (width + scale - 1) / scale;
        const int scaledHeight = (height + scale - 1) / scale;
        out.resize(std::size_t{4} * static_cast<std::size_t>(scaledWidth) * scaledHeight);
        tjDecompress2(handle, bytes.data(), bytes.size(), out.data(), scaledWidth, 0, scaledHeight,
                      TJPF_RGBA, 0);
      }
      (scale == 1 ? whole : eighth).push_back(Milliseconds(start, Clock::now()));
    }
  }
  tjDestroy(handle);
  std::printf(
      "  one thread, libjpeg-turbo, the same %zu photos read beforehand: whole %.1f ms, "
      "at 1/8 scale %.1f ms (median of 3)\n",
      photos.size(), Median(whole), Median(eighth));
  return Median(whole);
}

int RunGrid(Display* display, int damageEvent, int runs, const std::vector<Program>& programs,
            const BenchSetting& setting) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.empty()) {
    std::puts(
        "grid benchmark skipped: no photos; scripts/bench fetches them into "
        "build/bench-photos once, or set TUNDRALUX_BENCH_PHOTOS to a folder of JPEGs");
    return 0;
  }
  e2e::XDriver driver(serverName);
  // "." and ".." take two of the page's cells.
  const std::filesystem::path page = setting.folder / "page";
  const PageFiles files = MakePlaceholderPage(page, photos, kPageCells - 2);

  // The references: each launcher's page without pictures (the same names that decode to
  // nothing), then, with the photos written in, every program's page at rest.
  std::vector<std::optional<e2e::Image>> empty(programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (!IsNsxiv(programs[p])) {
      empty[p] =
          PageAtRestAfterT(display, driver, programs[p], page, setting.folder / "program.log");
    }
  }
  FillPage(files);
  std::vector<PageReference> references(programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (IsNsxiv(programs[p])) {
      e2e::Image atRest;
      NsxivFill(display, damageEvent, NsxivOn(programs[p], files), setting, nullptr, &atRest);
      references[p] = AnalysePage(atRest, PlainBackground(atRest));
    } else {
      const auto atRest =
          PageAtRestAfterT(display, driver, programs[p], page, setting.folder / "program.log");
      if (atRest && empty[p]) references[p] = AnalysePage(*atRest, *empty[p]);
    }
    // The references as pictures, to check what the runs are compared with.
    const char* shots = std::getenv("TUNDRALUX_BENCH_SHOTS");
    if (shots != nullptr && *shots != '\0' && !references[p].settled.rgb.empty()) {
      const std::filesystem::path stem =
          std::filesystem::path(shots) / ("grid-" + std::to_string(p) + "-");
      e2e::SavePng(stem.string() + "at-rest.png", references[p].settled);
      e2e::SavePng(stem.string() + "empty.png", references[p].empty);
    }
  }

  // A launcher's page seen in an earlier run: a cache home of its own, filled by one run to
  // the page at rest, then every run a new process that finds the page's cells on disk.
  std::vector<std::map<std::string, std::string>> seenCache(programs.size());
  std::vector<std::filesystem::path> seenHomes;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (IsNsxiv(programs[p]) || references[p].pictures.empty()) continue;
    seenHomes.push_back(e2e::MakeTemporaryFolder("tundralux-bench-seen"));
    seenCache[p] = {{"XDG_CACHE_HOME", seenHomes.back().string()}};
    PageAtRestAfterT(display, driver, programs[p], page, setting.folder / "program.log",
                     seenCache[p]);
  }

  std::vector<FillSeries> firstVisit(programs.size()), seen(programs.size());
  // The sampled floor is timed in every round too, beside the programs.
  const PhotoBytes photoBytes = ReadPhotos(files);
  std::vector<double> sampledFloor;
  // In turn, so that a slower moment of the machine falls on every program alike.
  for (int run = 0; run < runs; ++run) {
    sampledFloor.push_back(SampledFloorMilliseconds(photoBytes));
    std::this_thread::sleep_for(200ms);
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (references[p].pictures.empty()) continue;
      firstVisit[p].Add(IsNsxiv(programs[p])
                            ? NsxivFill(display, damageEvent, NsxivOn(programs[p], files), setting,
                                        &references[p], nullptr)
                            : LauncherFill(display, damageEvent, driver, programs[p], setting, page,
                                           references[p]));
      std::this_thread::sleep_for(200ms);
      if (seenCache[p].empty()) continue;
      seen[p].Add(LauncherFill(display, damageEvent, driver, programs[p], setting, page,
                               references[p], seenCache[p]));
      std::this_thread::sleep_for(200ms);
    }
  }
  for (const auto& home : seenHomes) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }

  std::printf(
      "thumbnail page of %zu photos (%d cells of 200 on the whole desktop), %d runs each;\n"
      "medians (min-max) in ms from the T tap (launchers) or the start (nsxiv):\n",
      files.size(), kPageCells, runs);
  std::printf("  %-32s %20s %20s %20s %20s  %s\n", "", "first picture", "a quarter",
              "complete page", "peak MB at complete", "pictures seen, frames shown");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (references[p].pictures.empty()) {
      std::printf("  %-32s  no page at rest seen\n", programs[p].label.c_str());
      continue;
    }
    firstVisit[p].Print(programs[p].label, references[p].pictures.size(), runs);
    if (!seenCache[p].empty()) {
      seen[p].Print(programs[p].label + ", seen before", references[p].pictures.size(), runs);
    }
  }
  for (std::size_t p = 1; p < programs.size(); ++p) {
    const auto ratio = [&](std::vector<double> FillSeries::*times) {
      const auto& mine = firstVisit[p].*times;
      const auto& theirs = firstVisit[0].*times;
      return theirs.empty() || mine.empty() ? 0.0 : Median(mine) / Median(theirs);
    };
    std::printf("  ratio %s / %s: first %.2f, quarter %.2f, complete %.2f, main thread %.2f\n",
                programs[p].label.c_str(), programs[0].label.c_str(), ratio(&FillSeries::first),
                ratio(&FillSeries::quarter), ratio(&FillSeries::complete),
                ratio(&FillSeries::mainThread));
  }
  const auto [floorLow, floorHigh] = std::minmax_element(sampledFloor.begin(), sampledFloor.end());
  const double floorMs = Median(sampledFloor);
  std::printf(
      "  sampled floor: libjpeg-turbo on two threads, only the rows a 200-pixel cell samples, "
      "%.1f ms (%.0f-%.0f), in every round\n",
      floorMs, *floorLow, *floorHigh);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (firstVisit[p].complete.empty()) continue;
    std::printf("  %s: complete page at %.2f x the sampled floor, a quarter at %.2f x\n",
                programs[p].label.c_str(), Median(firstVisit[p].complete) / floorMs,
                firstVisit[p].quarter.empty() ? 0.0 : Median(firstVisit[p].quarter) / floorMs);
  }
  const double wholeDecodeMs = PrintDecodeFloor(files);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (seen[p].complete.empty() || wholeDecodeMs <= 0) continue;
    std::printf("  %s, page seen before: complete at %.3f x the whole photos' decode\n",
                programs[p].label.c_str(), Median(seen[p].complete) / wholeDecodeMs);
  }
  return 0;
}

}  // namespace desk
