// Picture decoding, one grid redraw and viewer passes on generated 1920 × 1080 JPEGs.
//
// The photos are written once into a temporary folder: smooth gradients with fine texture,
// at quality 90, 4:2:0, so their decode cost is that of ordinary camera pictures.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "launcher/launcher_state.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"

namespace {

constexpr int kPhotoWidth = 1920;
constexpr int kPhotoHeight = 1080;
constexpr int kPhotos = 18;  // one 960 × 540 page of 140 cells

const std::filesystem::path& PhotoFolder() {
  static const std::filesystem::path folder = [] {
    const auto path = std::filesystem::temp_directory_path() / "tundralux-bench-photos";
    std::filesystem::create_directories(path);
    std::vector<unsigned char> rgb(std::size_t{kPhotoWidth} * kPhotoHeight * 3);
    tjhandle handle = tjInitCompress();
    for (int n = 0; n < kPhotos; ++n) {
      const auto file = path / ("photo" + std::to_string(10 + n) + ".jpg");
      if (std::filesystem::exists(file)) continue;
      unsigned seed = 12345u + static_cast<unsigned>(n);
      for (int y = 0; y < kPhotoHeight; ++y) {
        for (int x = 0; x < kPhotoWidth; ++x) {
          seed = seed * 1103515245u + 12345u;
          const int noise = static_cast<int>((seed >> 16) & 31);
          unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * kPhotoWidth + x) * 3;
          p[0] = static_cast<unsigned char>((x * 255 / kPhotoWidth + noise + n * 7) & 0xFF);
          p[1] = static_cast<unsigned char>((y * 255 / kPhotoHeight + noise) & 0xFF);
          p[2] = static_cast<unsigned char>(((x + y) / 16 + noise) & 0xFF);
        }
      }
      unsigned char* jpeg = nullptr;
      unsigned long size = 0;
      tjCompress2(handle, rgb.data(), kPhotoWidth, 0, kPhotoHeight, TJPF_RGB, &jpeg, &size,
                  TJSAMP_420, 90, 0);
      std::FILE* out = std::fopen(file.c_str(), "wb");
      if (out != nullptr) {
        std::fwrite(jpeg, 1, size, out);
        std::fclose(out);
      }
      tjFree(jpeg);
    }
    tjDestroy(handle);
    return path;
  }();
  return folder;
}

std::vector<std::string> PhotoNames() {
  std::vector<std::string> names;
  for (int n = 0; n < kPhotos; ++n) names.push_back("photo" + std::to_string(10 + n) + ".jpg");
  return names;
}

std::uint8_t* PictureBuffer() {
  static const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPictureBufferBytes);
  return buffer.get();
}

void SetUpBrowsing() {
  scripted::Reset();
  ResetLauncherState();
  textureLoader.pixels = PictureBuffer();
  const auto start = std::filesystem::current_path();
  std::snprintf(launcherState.startDirectory, kFolderPathCapacity, "%s", start.c_str());
  std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s", PhotoFolder().c_str());
}

void CountPixels(benchmark::State& state, double pixelsPerIteration) {
  state.counters["MP/s"] = benchmark::Counter(pixelsPerIteration / 1e6 * state.iterations(),
                                              benchmark::Counter::kIsRate);
}

// The loader on each photo in turn: read, decode, key, copy.
void BM_LoaderDecode(benchmark::State& state) {
  SetUpBrowsing();
  const auto names = PhotoNames();
  std::filesystem::current_path(PhotoFolder());
  std::size_t next = 0;
  for (auto _ : state) {
    PictureInfo info;
    benchmark::DoNotOptimize(textureLoader.LoadPicture(names[next].c_str(), info));
    next = (next + 1) % names.size();
  }
  std::filesystem::current_path(launcherState.startDirectory);
  CountPixels(state, double(kPhotoWidth) * kPhotoHeight);
}
BENCHMARK(BM_LoaderDecode)->Unit(benchmark::kMillisecond);

// libjpeg-turbo alone on the same files: read and decompress into a kept buffer.
void BM_TurboJpegDecode(benchmark::State& state) {
  const auto names = PhotoNames();
  std::vector<unsigned char> out(std::size_t{kPhotoWidth} * kPhotoHeight * 4);
  tjhandle handle = tjInitDecompress();
  std::size_t next = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    platform::ReadRegularFile((PhotoFolder() / names[next]).c_str(), std::size_t{1} << 30, bytes);
    tjDecompress2(handle, bytes.data(), bytes.size(), out.data(), kPhotoWidth, 0, kPhotoHeight,
                  TJPF_RGBA, TJFLAG_BOTTOMUP);
    next = (next + 1) % names.size();
  }
  tjDestroy(handle);
  CountPixels(state, double(kPhotoWidth) * kPhotoHeight);
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond);

// One redraw of a 960 × 540 page of 18 photos: listing, 18 decodes, sampling, frames, labels.
void BM_GridRedraw960x540(benchmark::State& state) {
  SetUpBrowsing();
  ResizeScreenPlanes(960, 540);
  screenPlanes.zoom = 2;
  launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = 140;
  AllocateEntryTable();
  entryTable.count = 0;
  for (const std::string& name : PhotoNames()) {
    entryTable.count += 1;
    std::snprintf(entryTable.names[entryTable.count], kEntryNameSize, "%s", name.c_str());
    entryTable.kinds[entryTable.count] = kEntryOther;
  }
  for (auto _ : state) {
    launcherState.firstThumbnail = 1;
    launcherState.thumbnailsPending = 1;
    DrawThumbnailGrid();
  }
  state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_GridRedraw960x540)->Unit(benchmark::kMillisecond);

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
