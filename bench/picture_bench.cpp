// Picture decoding through the loader against libjpeg-turbo called directly, and viewer
// passes. The photos: bench_photos.h; the thumbnail grid: grid_bench.cpp.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_photos.h"
#include "bench_timing.h"
#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

void CountPixels(benchmark::State& state, double pixels) {
  state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// The loader on every photo in turn: read, decode, key, copy.
void BM_LoaderDecode(benchmark::State& state) {
  SetUpBrowsing();
  const auto& photos = Photos().photos;
  std::filesystem::current_path(Photos().folder);
  std::size_t next = 0;
  double pixels = 0;
  for (auto _ : state) {
    PictureInfo info;
    benchmark::DoNotOptimize(textureLoader.LoadPicture(photos[next].name.c_str(), info));
    pixels += photos[next].pixels;
    next = (next + 1) % photos.size();
  }
  std::filesystem::current_path(launcherState.startDirectory);
  CountPixels(state, pixels);
}
BENCHMARK(BM_LoaderDecode)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_TurboJpegDecode(benchmark::State& state) {
  const auto& photos = Photos().photos;
  std::vector<unsigned char> out;
  tjhandle handle = tjInitDecompress();
  std::size_t next = 0;
  double pixels = 0;
  for (auto _ : state) {
    pixels += DecodeDirectly(handle, photos[next], out);
    next = (next + 1) % photos.size();
  }
  tjDestroy(handle);
  CountPixels(state, pixels);
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The click's decode of the largest photo, as the viewer makes it with no decode ahead (the
// file looked up, decoded on a thread of its own into memory of its own, keyed and copied into
// the picture buffer), against libjpeg-turbo reading and decoding the same file on one thread
// into memory it holds already: alternately, medians and their ratio.
void BM_ClickDecodeAgainstPureDecode(benchmark::State& state) {
  SetUpBrowsing();
  const auto& photos = Photos().photos;
  const Photo& largest =
      *std::max_element(photos.begin(), photos.end(),
                        [](const Photo& a, const Photo& b) { return a.pixels < b.pixels; });
  std::filesystem::current_path(Photos().folder);
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> out;
  std::vector<double> click, pure;
  for (auto _ : state) {
    pure.push_back(MillisecondsOf([&] { DecodeDirectly(handle, largest, out); }));
    textureLoader.ForgetDecodedFiles();
    PictureInfo info;
    click.push_back(MillisecondsOf([&] { textureLoader.LoadPicture(largest.name.c_str(), info); }));
    state.SetIterationTime(click.back() / 1000.0);
    // The decode's memory goes back on a thread of its own: not during the next measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  tjDestroy(handle);
  std::filesystem::current_path(launcherState.startDirectory);
  state.counters["MP"] = largest.pixels / 1e6;
  state.counters["click_ms"] = MedianOf(click);
  state.counters["pure_ms"] = MedianOf(pure);
  state.counters["click/pure"] = MedianOf(click) / MedianOf(pure);
}
BENCHMARK(BM_ClickDecodeAgainstPureDecode)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One viewer pass at 960 × 540 over a picture already in the buffer.
void ViewerPass(benchmark::State& state, std::uint32_t width, std::uint32_t height, float step) {
  scripted::Reset();
  ResetLauncherState();
  textureLoader.pixels = PictureBuffer();
  for (std::size_t i = 0; i < std::size_t{width} * height * 4; ++i) {
    textureLoader.pixels[i] = static_cast<std::uint8_t>(i * 7);
  }
  launcherState.currentPicture = PictureInfo{2, width, height, 6408, 32};
  ResizeScreenPlanes(960, 540);
  screenPlanes.zoom = 2;
  platform::OpenDisplayWindow("GAME", 1920, 1080, 16, false);
  scripted::SetCursor(960, 540);
  textureLoader.zoomStep = step;
  textureLoader.panGain = 3;
  for (auto _ : state) DrawPictureView();
}

void BM_Viewer4000x3000Step025(benchmark::State& state) {
  ViewerPass(state, 4000, 3000, 0.25f);
}
void BM_Viewer4000x3000Step4(benchmark::State& state) {
  ViewerPass(state, 4000, 3000, 4.0f);
}
void BM_Viewer1920x1080Step025(benchmark::State& state) {
  ViewerPass(state, 1920, 1080, 0.25f);
}
void BM_Viewer1920x1080Step4(benchmark::State& state) {
  ViewerPass(state, 1920, 1080, 4.0f);
}
BENCHMARK(BM_Viewer4000x3000Step025)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer4000x3000Step4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer1920x1080Step025)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer1920x1080Step4)->Unit(benchmark::kMillisecond);

}  // namespace
