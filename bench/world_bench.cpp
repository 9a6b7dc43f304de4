// The world's start-up cost: InitialiseWorld in a start directory without asset folders and
// with the full catalogue of 214 asset files (128 × 128 pixels each, written here), and the
// trig tables alone. Peak resident memory is reported after the first start-up.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/unit/bmp_fixture.h"
#include "display/screen_planes.h"
#include "world/asset_bitmaps.h"
#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

// Runs a benchmark inside a fresh temporary start directory, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tundralux-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void WriteAllAssets(int side) {
  const auto bytes = bmp_fixture::BitmapBytes({.width = side, .height = side});
  for (const AssetEntry& entry : AssetCatalogue()) bmp_fixture::WriteFile(AssetPath(entry), bytes);
}

void RunInitialiseWorld(benchmark::State& state) {
  ResizeScreenPlanes(960, 540);
  for (auto _ : state) {
    InitialiseWorld();
    state.PauseTiming();
    if (state.iterations() == 0) state.counters["peak_MB"] = PeakResidentMegabytes();
    ReleaseWorld();
    ResizeScreenPlanes(960, 540);
    state.ResumeTiming();
  }
  ReleaseScreenPlanes();
}

void BM_InitialiseWorldWithoutAssets(benchmark::State& state) {
  ScratchDirectory scratch;
  RunInitialiseWorld(state);
}
BENCHMARK(BM_InitialiseWorldWithoutAssets)->Unit(benchmark::kMillisecond);

void BM_InitialiseWorldWith214Assets(benchmark::State& state) {
  ScratchDirectory scratch;
  WriteAllAssets(128);
  RunInitialiseWorld(state);
}
BENCHMARK(BM_InitialiseWorldWith214Assets)->Unit(benchmark::kMillisecond);

void BM_BuildTrigTables(benchmark::State& state) {
  for (auto _ : state) {
    BuildTrigTables();
    state.PauseTiming();
    worldState.sinTable.reset();
    worldState.cosTable.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTrigTables)->Unit(benchmark::kMillisecond);

}  // namespace
