// Picture decoding, one grid redraw and viewer passes.
//
// Photos come from the folder named by TUNDRALUX_BENCH_PHOTOS (scripts/bench fills one with
// the JPEG wallpapers of two Debian packages: real photographs from 400 × 250 to 5640 × 3172,
// progressive and greyscale among them). Without it, 18 photos of 1920 × 1080 are generated
// once into a temporary folder: smooth gradients with fine texture at quality 90, 4:2:0.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

constexpr int kGeneratedWidth = 1920;
constexpr int kGeneratedHeight = 1080;
constexpr int kGeneratedPhotos = 18;
constexpr std::size_t kPagePhotos = 18;  // one 960 × 540 page of 140 cells

struct Photo {
  std::string name;
  double pixels;
};

struct PhotoSet {
  std::filesystem::path folder;
  std::vector<Photo> photos;  // sorted by name
};

std::filesystem::path GeneratedFolder() {
  const auto path = std::filesystem::temp_directory_path() / "tundralux-bench-photos";
  std::filesystem::create_directories(path);
  std::vector<unsigned char> rgb(std::size_t{kGeneratedWidth} * kGeneratedHeight * 3);
  tjhandle handle = tjInitCompress();
  for (int n = 0; n < kGeneratedPhotos; ++n) {
    const auto file = path / ("photo" + std::to_string(10 + n) + ".jpg");
    if (std::filesystem::exists(file)) continue;
    unsigned seed = 12345u + static_cast<unsigned>(n);
    for (int y = 0; y < kGeneratedHeight; ++y) {
      for (int x = 0; x < kGeneratedWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 31);
        unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * kGeneratedWidth + x) * 3;
        p[0] = static_cast<unsigned char>((x * 255 / kGeneratedWidth + noise + n * 7) & 0xFF);
        p[1] = static_cast<unsigned char>((y * 255 / kGeneratedHeight + noise) & 0xFF);
        p[2] = static_cast<unsigned char>(((x + y) / 16 + noise) & 0xFF);
      }
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), kGeneratedWidth, 0, kGeneratedHeight, TJPF_RGB, &jpeg, &size,
                TJSAMP_420, 90, 0);
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
      std::fwrite(jpeg, 1, size, out);
      std::fclose(out);
    }
    tjFree(jpeg);
  }
  tjDestroy(handle);
  return path;
}

// Every .jpg of the folder with its pixel count, read from the header.
const PhotoSet& Photos() {
  static const PhotoSet set = [] {
    PhotoSet photos;
    const char* given = std::getenv("TUNDRALUX_BENCH_PHOTOS");
    photos.folder =
        given != nullptr && *given != '\0' ? std::filesystem::path(given) : GeneratedFolder();
    tjhandle handle = tjInitDecompress();
    for (const auto& entry : std::filesystem::directory_iterator(photos.folder)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".jpg" && extension != ".jpeg")) continue;
      std::vector<std::uint8_t> bytes;
      platform::ReadRegularFile(entry.path().c_str(), std::size_t{1} << 30, bytes);
      int width = 0, height = 0, subsampling = 0, colourspace = 0;
      if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                              &colourspace) != 0) {
        continue;
      }
      photos.photos.push_back({entry.path().filename().string(), double(width) * height});
    }
    tjDestroy(handle);
    std::sort(photos.photos.begin(), photos.photos.end(),
              [](const Photo& a, const Photo& b) { return a.name < b.name; });
    return photos;
  }();
  return set;
}

// The photos among the first 18 entries of the folder's listing: what the grid's first page
// decodes (the listing's order, "." and ".." included).
std::vector<Photo> FirstPage() {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Photos().folder);
  std::vector<std::string> listed;
  platform::ListWorkingDirectory([&](const platform::FolderEntry& entry) {
    listed.emplace_back(entry.name);
    return listed.size() < kPagePhotos;
  });
  std::filesystem::current_path(previous);
  std::vector<Photo> page;
  for (const std::string& name : listed) {
    for (const Photo& photo : Photos().photos) {
      if (photo.name == name) page.push_back(photo);
    }
  }
  return page;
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
  std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s", Photos().folder.c_str());
}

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

// libjpeg-turbo called directly on the same files: read and decompress bottom-up into RGBA.
double DecodeDirectly(tjhandle handle, const Photo& photo, std::vector<unsigned char>& out) {
  std::vector<std::uint8_t> bytes;
  platform::ReadRegularFile((Photos().folder / photo.name).c_str(), std::size_t{1} << 30, bytes);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                      &colourspace);
  out.resize(std::size_t(width) * height * 4);
  tjDecompress2(handle, bytes.data(), bytes.size(), out.data(), width, 0, height, TJPF_RGBA,
                TJFLAG_BOTTOMUP);
  return photo.pixels;
}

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

// The pure decodes of the first page's photos, the floor under one grid redraw of them.
void BM_PageOfPureDecodes(benchmark::State& state) {
  const auto page = FirstPage();
  std::vector<unsigned char> out;
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    for (const Photo& photo : page) DecodeDirectly(handle, photo, out);
  }
  tjDestroy(handle);
  state.counters["photos"] = double(page.size());
}
BENCHMARK(BM_PageOfPureDecodes)->Unit(benchmark::kMillisecond);

// One redraw of the first 960 × 540 page of the folder: listing, decodes, sampling, frames,
// labels; the same photos as the pure decodes above.
void BM_GridRedraw960x540(benchmark::State& state) {
  SetUpBrowsing();
  ResizeScreenPlanes(960, 540);
  screenPlanes.zoom = 2;
  launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = 140;
  AllocateEntryTable();
  textureLoader.decodeCount = 0;
  for (auto _ : state) {
    launcherState.firstThumbnail = 1;
    launcherState.thumbnailsPending = 1;
    DrawThumbnailGrid();
  }
  state.counters["decodes"] = double(textureLoader.decodeCount) / double(state.iterations());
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
