// One pass of the main loop at 960 × 540 (restore, crosshair, overlay, present into the
// scripted backend), the cost every frame pays whatever view is shown.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

void BM_PassAt960x540(benchmark::State& state) {
  scripted::Reset();
  ResetLauncherState();
  scripted::SetDesktopSize(1920, 1080);
  StartUp();
  scripted::SetCursor(700, 400);
  for (auto _ : state) RunPass();
  state.counters["W"] = screenPlanes.width;
  state.counters["H"] = screenPlanes.height;
  RunExitSteps();
}
BENCHMARK(BM_PassAt960x540)->Unit(benchmark::kMicrosecond);

}  // namespace
