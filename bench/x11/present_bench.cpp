// The cost of presenting one frame through the real window, at the start-up size (960 × 540 at
// zoom 2) and at the whole desktop (1920 × 1080 at zoom 1), beside the floor: a bare put of a
// 1920 × 1080 image already in the window's format, through MIT-SHM, waited for (BM_BarePut/0),
// and the same made each time from a 960 × 540 frame by a plain loop (BM_BarePut/1).
// Also a frame of which one row changed, and a pass's drawing without the present. Needs a
// display (Xvfb will do); without one it says so and measures nothing.
#include <benchmark/benchmark.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bare_shared_image.h"
#include "browse/list_view.h"
#include "display/cursor.h"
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

// One row of the frame changes between presents, as when a line of text or the crosshair moves
// by a row: only that row is converted and put.
void BM_PresentOneChangedRow(benchmark::State& state) {
  StartAtMode(static_cast<int>(state.range(0)));
  PresentScreen();
  int frame = 0;
  for (auto _ : state) {
    const auto shade = static_cast<std::uint8_t>(frame++ & 0xFF);
    DrawLine(0, 100, screenPlanes.width - 1, 100, shade, shade, shade);
    PresentScreen();
  }
  Report(state);
  platform::CloseDisplayWindow();
  RunExitSteps();
}
BENCHMARK(BM_PresentOneChangedRow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor: a window of the default visual and a shared image of 1920 × 1080 in its format,
// made once; each frame is the put and the wait for the server to have done it.
void BM_BarePut(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  desk::BareSharedImage shared;
  if (display != nullptr) shared = desk::MakeBareSharedImage(display, kWidth, kHeight);
  if (shared.image == nullptr) {
    state.SkipWithError("no display with MIT-SHM");
    if (display != nullptr) XCloseDisplay(display);
    return;
  }
  XImage* image = shared.image;
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapRaised(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  for (std::size_t i = 0; i < static_cast<std::size_t>(image->bytes_per_line) * kHeight; ++i) {
    image->data[i] = static_cast<char>(i * 7);
  }
  // With argument 1, each frame is first made from a 960 × 540 RGBA frame at zoom 2 by a plain
  // loop, as a program that orders the channels and zooms on the processor must.
  const bool convert = state.range(0) == 1;
  constexpr int kLogicalWidth = kWidth / 2;
  constexpr int kLogicalHeight = kHeight / 2;
  std::vector<std::uint8_t> rgba(std::size_t{kLogicalWidth} * kLogicalHeight * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 13);
  for (auto _ : state) {
    if (convert) {
      for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* source =
            rgba.data() + std::size_t(kLogicalHeight - 1 - y / 2) * kLogicalWidth * 4;
        auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < kWidth; ++x) {
          const std::uint8_t* p = source + (x / 2) * 4;
          row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
      }
    }
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
    XSync(display, False);
  }
  state.counters["W"] = kWidth;
  state.counters["H"] = kHeight;
  desk::ReleaseBareSharedImage(display, shared);
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}
BENCHMARK(BM_BarePut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
