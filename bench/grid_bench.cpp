// The thumbnail grid on the benchmark photos (bench_photos.h), side by side with full decodes
// of the same files by libjpeg-turbo called directly, in one run and interleaved, so that
// the ratios hold on a shared, noisy machine:
//   pure_1t / pure_2t   the page's photos fully decoded on one thread / on two threads
//   first               the page drawn with nothing cached (the prefetch that follows it is
//                       stopped before the next measurement)
//   revisit             the same page drawn again: every cell from memory
//   next                the next page, drawn once idle workers have prefetched it
// Each is the median over the iterations, in milliseconds, with its ratio to pure_1t.
// BM_GridFromDisk: the cell cache on disk, side by side with pure_1t in one run:
//   first_memory / first_disk   the page's first visit without / with the disk tier (with
//                               it, each cell is looked for on disk, then written)
//   from_disk                   the page drawn in a new run (memory empty, workers started
//                               afresh) after an earlier run wrote it: every cell from disk
// and the entries' size per cell and per 1000 photos. The entries are left in
// bench-cell-cache-<cells>/ in the working directory for inspection (compression trials).
// BM_CellsOfEveryPhoto: every photo's row-sampled cells against its full decode's walk, at
// both cell sizes; counts the photos whose cells differ (there must be none).
// BM_GridMemory: resident memory right before a first visit of the 45-cell page, its peak
// during the page and the prefetch that follows, and what stays once the workers are idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_photos.h"
#include "bench_timing.h"
#include "browse/entry_table.h"
#include "cell_reference.h"
#include "display/screen_planes.h"
#include "pictures/cell_disk_tier.h"
#include "pictures/cell_workers.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "state/launcher_state.h"

namespace {

struct PageSize {
  int screenWidth;
  int screenHeight;
  int cell;
};

// 18 cells of 140 at 960 × 540; 45 cells of 200 at 1920 × 1080.
PageSize PageOf(int cells) {
  return cells == 45 ? PageSize{1920, 1080, 200} : PageSize{960, 540, 140};
}

void UseGrid(const PageSize& page) {
  SetUpBrowsing();
  ResizeScreenPlanes(page.screenWidth, page.screenHeight);
  screenPlanes.zoom = 1;
  launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = page.cell;
  AllocateEntryTable();
}

void DrawPage(int first) {
  launcherState.firstThumbnail = first;
  launcherState.thumbnailsPending = 1;
  DrawThumbnailGrid();
}

// Nothing cached, nothing running.
void ForgetCells() {
  StopThumbnailWork();
  ThumbnailWorkers().ClearCache();
}

// Each thread takes the next photo not yet taken, so that no thread idles while another
// still has a queue of photos.
void DecodeOnThreads(const std::vector<Photo>& photos, unsigned threads) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> running;
  for (unsigned t = 0; t < threads; ++t) {
    running.emplace_back([&photos, &next] {
      tjhandle handle = tjInitDecompress();
      std::vector<unsigned char> out;
      for (std::size_t i = next++; i < photos.size(); i = next++) {
        DecodeDirectly(handle, photos[i], out);
      }
      tjDestroy(handle);
    });
  }
  for (std::thread& thread : running) thread.join();
}

void BM_GridAgainstPureDecodes(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const PageSize page = PageOf(cells);
  const std::vector<Photo> photos = PageOfPhotos(static_cast<std::size_t>(cells));
  UseGrid(page);
  std::vector<double> pure1, pure2, first, revisit, next;
  for (auto _ : state) {
    pure1.push_back(MillisecondsOf([&] { DecodeOnThreads(photos, 1); }));
    pure2.push_back(MillisecondsOf([&] { DecodeOnThreads(photos, 2); }));
    ForgetCells();
    first.push_back(MillisecondsOf([] { DrawPage(1); }));
    ThumbnailWorkers().WaitUntilIdle();
    revisit.push_back(MillisecondsOf([] { DrawPage(1); }));
    const int nextPage = launcherState.firstThumbnail + cells;
    next.push_back(MillisecondsOf([&] { DrawPage(nextPage); }));
    ForgetCells();
    state.SetIterationTime(first.back() / 1000.0);
  }
  const double base = MedianOf(pure1);
  state.counters["photos"] = static_cast<double>(photos.size());
  state.counters["pure_1t_ms"] = base;
  state.counters["pure_2t_ms"] = MedianOf(pure2);
  state.counters["first_ms"] = MedianOf(first);
  state.counters["revisit_ms"] = MedianOf(revisit);
  state.counters["next_ms"] = MedianOf(next);
  state.counters["pure_2t/pure_1t"] = MedianOf(pure2) / base;
  state.counters["first/pure_1t"] = MedianOf(first) / base;
  state.counters["revisit/pure_1t"] = MedianOf(revisit) / base;
  state.counters["next/pure_1t"] = MedianOf(next) / base;
}
BENCHMARK(BM_GridAgainstPureDecodes)
    ->Arg(18)
    ->Arg(45)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A disk tier over a fresh folder, as a new run has it.
std::shared_ptr<CellDiskTier> NewRunTier(const std::filesystem::path& folder) {
  return std::make_shared<CellDiskTier>(folder.string(), kCellDiskBytes);
}

void BM_GridFromDisk(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const PageSize page = PageOf(cells);
  const std::vector<Photo> photos = PageOfPhotos(static_cast<std::size_t>(cells));
  const std::filesystem::path folder =
      std::filesystem::current_path() / ("bench-cell-cache-" + std::to_string(cells));
  UseGrid(page);
  std::vector<double> pure1, firstMemory, firstDisk, fromDisk;
  double entries = 0, entryBytes = 0;
  for (auto _ : state) {
    pure1.push_back(MillisecondsOf([&] { DecodeOnThreads(photos, 1); }));

    ThumbnailWorkers().UseDiskTier(nullptr);
    ForgetCells();
    firstMemory.push_back(MillisecondsOf([] { DrawPage(1); }));
    ThumbnailWorkers().WaitUntilIdle();

    std::filesystem::remove_all(folder);
    ForgetCells();
    ThumbnailWorkers().UseDiskTier(NewRunTier(folder));
    firstDisk.push_back(MillisecondsOf([] { DrawPage(1); }));
    // The prefetch is stopped at once: the entries are mostly the page's own.
    StopThumbnailWork();
    ThumbnailWorkers().WaitUntilIdle();
    entries = entryBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      entries += 1;
      entryBytes += static_cast<double>(entry.file_size());
    }

    ForgetCells();
    ThumbnailWorkers().UseDiskTier(NewRunTier(folder));
    fromDisk.push_back(MillisecondsOf([] { DrawPage(1); }));
    ForgetCells();
    ThumbnailWorkers().UseDiskTier(nullptr);
    state.SetIterationTime(fromDisk.back() / 1000.0);
  }
  const double base = MedianOf(pure1);
  state.counters["photos"] = static_cast<double>(photos.size());
  state.counters["pure_1t_ms"] = base;
  state.counters["first_memory_ms"] = MedianOf(firstMemory);
  state.counters["first_disk_ms"] = MedianOf(firstDisk);
  state.counters["from_disk_ms"] = MedianOf(fromDisk);
  state.counters["from_disk/pure_1t"] = MedianOf(fromDisk) / base;
  state.counters["first_disk/first_memory"] = MedianOf(firstDisk) / MedianOf(firstMemory);
  state.counters["entries"] = entries;
  state.counters["bytes/cell"] = entries > 0 ? entryBytes / entries : 0.0;
  state.counters["MB/1000_photos"] = entries > 0 ? entryBytes / entries * 1000 / 1e6 : 0.0;
}
BENCHMARK(BM_GridFromDisk)
    ->Arg(18)
    ->Arg(45)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CellsOfEveryPhoto(benchmark::State& state) {
  double differing = 0;
  double photos = 0;
  for (auto _ : state) {
    for (const Photo& photo : Photos().photos) {
      const std::string path = (Photos().folder / photo.name).string();
      photos += 1;
      for (const int cell : {140, 200}) {
        if (CellFromSampledRows(path.c_str(), cell) != CellFromFullDecode(path.c_str(), cell)) {
          differing += 1;
          std::fprintf(stderr, "cells differ: %s at %d\n", photo.name.c_str(), cell);
        }
      }
    }
  }
  state.counters["photos"] = photos;
  state.counters["differing"] = differing;
}
BENCHMARK(BM_CellsOfEveryPhoto)->Iterations(1)->Unit(benchmark::kMillisecond);

// One thread, photo by photo: the row-sampled decode of a 140-pixel cell against the full
// decode of the same file through the same decoders.
void BM_RowSampledAgainstFullDecode(benchmark::State& state) {
  double full = 0;
  double rows = 0;
  for (auto _ : state) {
    for (const Photo& photo : Photos().photos) {
      const std::string path = (Photos().folder / photo.name).string();
      const double fullMs = MillisecondsOf([&] { CellFromFullDecode(path.c_str(), 140); });
      const double rowsMs = MillisecondsOf([&] { CellFromSampledRows(path.c_str(), 140); });
      full += fullMs;
      rows += rowsMs;
      std::fprintf(stderr, "%6.1f ms full %6.1f ms rows %.2f  %s\n", fullMs, rowsMs,
                   rowsMs / fullMs, photo.name.c_str());
    }
  }
  state.counters["full_ms"] = full / static_cast<double>(state.iterations());
  state.counters["rows_ms"] = rows / static_cast<double>(state.iterations());
  state.counters["rows/full"] = rows / full;
}
BENCHMARK(BM_RowSampledAgainstFullDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

// A field of /proc/self/status in megabytes (VmRSS: now; VmHWM: peak since the last reset).
double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  }
  return 0.0;
}

// Writing 5 to clear_refs starts the peak afresh from what is resident now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_GridMemory(benchmark::State& state) {
  UseGrid(PageOf(45));
  double before = 0, peak = 0, after = 0;
  for (auto _ : state) {
    ForgetCells();
    before = StatusMegabytes("VmRSS");
    ResetPeak();
    DrawPage(1);
    ThumbnailWorkers().WaitUntilIdle();
    peak = StatusMegabytes("VmHWM");
    after = StatusMegabytes("VmRSS");
  }
  ForgetCells();
  state.counters["before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["after_MB"] = after;
  state.counters["peak-before_MB"] = peak - before;
  state.counters["after-before_MB"] = after - before;
}
BENCHMARK(BM_GridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
