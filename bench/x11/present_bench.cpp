// The cost of presenting one frame through the real window (X11 + GLX), at the start-up size
// (960 × 540 at zoom 2) and at the whole desktop (1920 × 1080 at zoom 1), beside the cost of
// a pass's drawing without the present. Needs a display (Xvfb with Mesa's software GL will
// do); without one it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "browse/list_view.h"
#include "display/frame_presentation.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/overlay.h"
#include "launcher/startup.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

// Start-up, then the size of the given window mode.
void StartAtMode(int mode) {
  ResetLauncherState();
  StartUp();
  if (mode != 1) SwitchWindowMode(mode);
}

void Report(benchmark::State& state) {
  state.counters["W"] = screenPlanes.width;
  state.counters["H"] = screenPlanes.height;
  state.counters["zoom"] = screenPlanes.zoom;
}

void BM_Present(benchmark::State& state) {
  StartAtMode(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ShowFrameAgain();  // the same frame every time: make each one go out
    PresentScreen();
  }
  Report(state);
  platform::CloseDisplayWindow();
  RunExitSteps();
}
// Window mode 1: 960 × 540 at zoom 2 on a 1920 × 1080 desktop; mode 2: 1920 × 1080 at zoom 1.
BENCHMARK(BM_Present)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What a pass draws on every pass of the list view, without presenting it.
void BM_PassWithoutPresent(benchmark::State& state) {
  StartAtMode(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DrawListView();
    RestoreScreen();
    DrawCrosshair();
    DrawOverlay();
  }
  Report(state);
  platform::CloseDisplayWindow();
  RunExitSteps();
}
BENCHMARK(BM_PassWithoutPresent)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char reason[512];
  if (!platform::StartPlatform(reason, sizeof reason)) {
    std::printf("present benchmark skipped: %s (run it under xvfb-run)\n", reason);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
