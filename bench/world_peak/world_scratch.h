// world_scratch.h — a fresh start directory for building the world, with or without the
// catalogue's asset files; shared by the world benchmark and its peak-memory probe.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bmp_fixture.h"
#include "world/asset_bitmaps.h"

// Makes a new temporary folder the working directory; removes it and goes back at the end.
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

// Every file of the catalogue, as a side × side bitmap.
inline void WriteAllAssets(int side) {
  const auto bytes = bmp_fixture::BitmapBytes({.width = side, .height = side});
  for (const AssetEntry& entry : AssetCatalogue()) bmp_fixture::WriteFile(AssetPath(entry), bytes);
}
