// BMP decoding of a 24-megapixel picture (6000 × 4000) stored as 24-bit rows, as 8-bit palette
// rows and RLE8-coded: the reader in src/platform/posix against the path it replaced (the
// file read whole, stb_image's BMP reader, its rows turned bottom-up), side by side in one run.
// Full decodes, and the row-sampled decode of a cell 200 pixels wide against the same old
// path sampled after a full decode. stb_image refuses RLE, so the RLE8 file has no old
// counterpart; its figures compare with the 8-bit palette file of the same picture.
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
//
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bmp_kinds.h"
#include "cell_reference.h"
#include "pictures/cell_samples.h"
#include "pictures/picture_limits.h"
#include "pictures/picture_sampling.h"
#include "platform/binary_layout.h"
#include "platform/bmp_header.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kCellWidth = 200;

void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct BigFiles {
  std::filesystem::path folder;
  std::string rgb24, palette8, rle8;
};

// Written once per run into a temporary folder.
const BigFiles& Files() {
  static const BigFiles files = [] {
    BigFiles f;
    f.folder = std::filesystem::temp_directory_path() / "tundralux-bmp-bench";
    std::filesystem::create_directories(f.folder);
    const TestPicture photo = MakePicture(kWidth, kHeight, [](int x, int y) {
      return Rgb{std::uint8_t(x + (y >> 3)), std::uint8_t(y ^ (x >> 2)), std::uint8_t(x * y)};
    });
    BmpFields rgb{.width = kWidth, .height = kHeight, .bits = 24};
    rgb.pixels = StoredRows(photo, 24, false, {}, {});
    f.rgb24 = (f.folder / "rgb24.bmp").string();
    Save(f.rgb24, BuildBmp(rgb));

    // Tiles of 16 × 16 in 256 colours: RLE8 codes each row as runs of 16.
    const auto tile = [](int x, int y) { return (x / 16 + y / 16) % 256; };
    BmpFields palette{.width = kWidth, .height = kHeight, .bits = 8};
    for (int k = 0; k < 256; ++k) {
      palette.palette.push_back({std::uint8_t(k), std::uint8_t(255 - k), std::uint8_t(k * 3)});
    }
    palette.pixels.resize(std::size_t{kWidth} * kHeight);  // 6000 is a multiple of 4: no pad
    std::vector<std::uint8_t> stream;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        palette.pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(tile(x, y));
      }
      for (int x = 0; x < kWidth; x += 16) {
        stream.insert(stream.end(), {16, static_cast<std::uint8_t>(tile(x, y))});
      }
      stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    f.palette8 = (f.folder / "palette8.bmp").string();
    Save(f.palette8, BuildBmp(palette));
    BmpFields rle = palette;
    rle.compression = 1;
    rle.pixels = stream;
    f.rle8 = (f.folder / "rle8.bmp").string();
    Save(f.rle8, BuildBmp(rle));
    return f;
  }();
  return files;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The replaced path: the whole file read, its header checked, stb_image's decode (top row
// first, four channels) and the rows turned bottom-up into rgba.
bool TodaysDecode(const std::string& path, platform::PixelStore& rgba, std::uint32_t& width,
                  std::uint32_t& height) {
  std::vector<std::uint8_t> file;
  if (platform::ReadRegularFile(path.c_str(), std::size_t{1} << 30, file) !=
      platform::FileReadResult::ok) {
    return false;
  }
  platform::BmpHeader header;
  if (!platform::ReadBmpHeader(file.data(), file.size(), header) ||
      !platform::BmpRowsFit(header, file.size())) {
    return false;
  }
  int columns = 0;
  int rows = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, StbFree> topDown(stbi_load_from_memory(
      file.data(), static_cast<int>(file.size()), &columns, &rows, &channels, 4));
  if (!topDown) return false;
  const std::size_t stride = static_cast<std::size_t>(columns) * 4;
  std::uint8_t* bottomUp = rgba.Reserve(stride * static_cast<std::size_t>(rows));
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
    std::memcpy(bottomUp + row * stride, topDown.get() + (rows - 1 - row) * stride, stride);
  }
  width = static_cast<std::uint32_t>(columns);
  height = static_cast<std::uint32_t>(rows);
  return true;
}

// The replaced row-sampled path decoded the whole picture the same way and kept the samples.
std::size_t TodaysCell(const std::string& path, platform::PixelStore& rgba) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TodaysDecode(path, rgba, width, height)) return 0;
  const float step = ReducedPictureStep(width, height, kCellWidth);
  std::vector<std::uint32_t> columns;
  std::vector<std::uint32_t> rows;
  WalkSamplePositions(width, step, [&](std::int64_t, std::uint32_t x) {
    columns.push_back(x);
    return true;
  });
  WalkSamplePositions(height, step, [&](std::int64_t, std::uint32_t y) {
    rows.push_back(y);
    return true;
  });
  std::vector<std::uint8_t> samples;
  for (const std::uint32_t y : rows) {
    for (const std::uint32_t x : columns) {
      const std::uint8_t* pixel = rgba.data() + (std::size_t{y} * width + x) * 4;
      samples.insert(samples.end(), pixel, pixel + 3);
    }
  }
  return samples.size();
}

void CountPixels(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(
      double(kWidth) * kHeight / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Full(benchmark::State& state, const std::string& path, bool today) {
  platform::PixelStore rgba;  // kept between decodes, as the loader keeps its scratch
  for (auto _ : state) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const bool ok =
        today ? TodaysDecode(path, rgba, width, height)
              : platform::DecodePictureFile(path.c_str(), kMaxPicturePixels, rgba, width, height);
    if (!ok) state.SkipWithError("refused");
    benchmark::DoNotOptimize(rgba.data());
  }
  CountPixels(state);
}

void Cell(benchmark::State& state, const std::string& path, bool today) {
  for (auto _ : state) {
    if (today) {
      platform::PixelStore rgba;  // the old path's picture, freed after each cell
      if (TodaysCell(path, rgba) == 0) state.SkipWithError("refused");
    } else {
      const CellSamples cell = CellFromSampledRows(path.c_str(), kCellWidth);
      if (!cell.decoded) state.SkipWithError("refused");
      benchmark::DoNotOptimize(cell.rgb.data());
    }
  }
  CountPixels(state);
}

// Each old benchmark right before its new one, so that the pair sees the same machine.
void RegisterAll() {
  const struct {
    const char* name;
    std::string BigFiles::*file;
    bool hasToday;
  } kinds[] = {{"24bit", &BigFiles::rgb24, true},
               {"8bitPalette", &BigFiles::palette8, true},
               {"RLE8", &BigFiles::rle8, false}};
  for (const auto& kind : kinds) {
    for (const bool cell : {false, true}) {
      for (const bool today : {true, false}) {
        if (today && !kind.hasToday) continue;
        const std::string name = std::string("BM_Bmp") + (cell ? "Cell200/" : "Full/") + kind.name +
                                 (today ? "/today" : "/new");
        const auto member = kind.file;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [member, cell, today](benchmark::State& s) {
                                       const std::string& path = Files().*member;
                                       if (cell) {
                                         Cell(s, path, today);
                                       } else {
                                         Full(s, path, today);
                                       }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
      }
    }
  }
}

const bool registered = (RegisterAll(), true);

}  // namespace
