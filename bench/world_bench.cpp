// The world's start-up cost: InitialiseWorld in a start directory without asset folders and
// with the full catalogue of 214 asset files (128 × 128 pixels each, written here), and the
// trig tables alone. peak_MB is the peak resident memory of a process that does nothing but
// build the same world, run beside the benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "world/derived_tables.h"
#include "world/world_state.h"
#include "world_peak/world_scratch.h"

namespace {

// The peak resident memory of a process that only builds the world (bench/world_peak/).
double WorldPeakMegabytes(bool assets) {
  const std::string command =
      std::string(TUNDRALUX_WORLD_PEAK_PROGRAM) + (assets ? " assets" : " none");
  FILE* probe = popen(command.c_str(), "r");
  if (probe == nullptr) return 0.0;
  double megabytes = 0.0;
  if (std::fscanf(probe, "%lf", &megabytes) != 1) megabytes = 0.0;
  pclose(probe);
  return megabytes;
}

void RunInitialiseWorld(benchmark::State& state, bool assets) {
  ScratchDirectory scratch;
  if (assets) WriteAllAssets(128);
  for (auto _ : state) {
    InitialiseWorld();
    state.PauseTiming();
    ReleaseWorld();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = WorldPeakMegabytes(assets);
}

void BM_InitialiseWorldWithoutAssets(benchmark::State& state) {
  RunInitialiseWorld(state, false);
}
BENCHMARK(BM_InitialiseWorldWithoutAssets)->Unit(benchmark::kMillisecond);

void BM_InitialiseWorldWith214Assets(benchmark::State& state) {
  RunInitialiseWorld(state, true);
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
