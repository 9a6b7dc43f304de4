// bench_photos.cpp — the photographs the picture benchmarks decode, and the launcher set up
// to browse them.
#include "bench_photos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "browse/entry_table.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

// Each generated photo is 1920 × 1080, and there are 18 of them.
constexpr int kGeneratedWidth = 1920;
constexpr int kGeneratedHeight = 1080;
constexpr int kGeneratedPhotos = 18;

// Writes photo10.jpg to photo27.jpg into a fixed temporary folder and returns the folder. A file
// that already exists is left alone, so later runs reuse the photos already written.
std::filesystem::path GeneratedFolder() {
  const auto path = std::filesystem::temp_directory_path() / "tundralux-bench-photos";
  std::filesystem::create_directories(path);
  std::vector<unsigned char> rgb(std::size_t{kGeneratedWidth} * kGeneratedHeight * 3);
  tjhandle handle = tjInitCompress();
  for (int n = 0; n < kGeneratedPhotos; ++n) {
    // Numbers 10 to 27 all have two digits, so sorting by name puts the photos in numeric order.
    const auto file = path / ("photo" + std::to_string(10 + n) + ".jpg");
    if (std::filesystem::exists(file)) continue;
    // The seed depends only on the photo's index, so photo n comes out the same on every run.
    unsigned seed = 12345u + static_cast<unsigned>(n);
    for (int y = 0; y < kGeneratedHeight; ++y) {
      for (int x = 0; x < kGeneratedWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 20 of the linear congruential state give noise from 0 to 31.
        const int noise = static_cast<int>((seed >> 16) & 31);
        unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * kGeneratedWidth + x) * 3;
        // The & 0xFF wraps the channel around. For example, at x = 1919 the gradient is 254, and
        // adding noise plus n * 7 pushes it past 255.
        p[0] = static_cast<unsigned char>((x * 255 / kGeneratedWidth + noise + n * 7) & 0xFF);
        p[1] = static_cast<unsigned char>((y * 255 / kGeneratedHeight + noise) & 0xFF);
        p[2] = static_cast<unsigned char>(((x + y) / 16 + noise) & 0xFF);
      }
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows are width * 3 bytes. The JPEG is written at quality 90 with 4:2:0
    // subsampling.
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

}  // namespace

// Every .jpg of the folder with its pixel count, read from the header.
const PhotoSet& Photos() {
  // The lambda runs once, on the first call, and every later call returns the same set.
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
      // Only the header is decoded, to get the dimensions; a file whose header fails is left out
      // of the set.
      if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                              &colourspace) != 0) {
        continue;
      }
      // The pixel count is width times height, so 1920 × 1080 gives 2073600.
      photos.photos.push_back({entry.path().filename().string(), double(width) * height});
    }
    tjDestroy(handle);
    std::sort(photos.photos.begin(), photos.photos.end(),
              [](const Photo& a, const Photo& b) { return a.name < b.name; });
    return photos;
  }();
  return set;
}

std::vector<Photo> PageOfPhotos(std::size_t cells) {
  std::vector<std::string> listed;
  platform::ListFolderEntries(Photos().folder.string().c_str(),
                              [&](const platform::FolderEntry& entry) {
                                listed.emplace_back(entry.name);
                                // Listing stops once cells names are held, so with 18 cells at
                                // most 18 names are kept. A name with no matching photo adds
                                // nothing to the page.
                                return listed.size() < cells;
                              });
  std::vector<Photo> page;
  // The page follows the listing's order, not the set's sorted order.
  for (const std::string& name : listed) {
    for (const Photo& photo : Photos().photos) {
      if (photo.name == name) page.push_back(photo);
    }
  }
  return page;
}

std::uint8_t* PictureBuffer() {
  // The buffer is allocated on the first call without being zero-filled and is kept until exit.
  static const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPictureBufferBytes);
  return buffer.get();
}

void SetUpBrowsing() {
  // Both resets come first, so that the fields set below are the ones the launcher then uses.
  scripted::Reset();
  ResetLauncherState();
  textureLoader.pixels = PictureBuffer();
  const auto start = std::filesystem::current_path();
  // snprintf cuts the path to fit kFolderPathCapacity and always ends it with a terminator.
  std::snprintf(launcherState.startDirectory, kFolderPathCapacity, "%s", start.c_str());
  std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s", Photos().folder.c_str());
}

double DecodeDirectly(tjhandle handle, const Photo& photo, std::vector<unsigned char>& out) {
  std::vector<std::uint8_t> bytes;
  platform::ReadRegularFile((Photos().folder / photo.name).c_str(), std::size_t{1} << 30, bytes);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                      &colourspace);
  // Four bytes per pixel, so a 1920 × 1080 photo needs 8294400 bytes. resize reuses out's earlier
  // allocation when it is big enough.
  out.resize(std::size_t(width) * height * 4);
  tjDecompress2(handle, bytes.data(), bytes.size(), out.data(), width, 0, height, TJPF_RGBA,
                TJFLAG_BOTTOMUP);
  // The count comes from Photos(), not from this decode's header.
  return photo.pixels;
}
