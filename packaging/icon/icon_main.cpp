// tundralux_icon OUTPUT_FOLDER ICON_NAME — renders the program's icon: the desktop's PNGs as
// OUTPUT_FOLDER/<N>x<N>/apps/ICON_NAME.png (the hicolor theme's layout) and the Windows
// icon as OUTPUT_FOLDER/tundralux.ico. Runs on the build machine during the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ico_writer.h"
#include "icon_image.h"
#include "png_writer.h"

namespace {

// The parent folders are created first and their error is ignored; a failure there shows up as the
// stream failing to open, so the returned stream state covers both opening and writing.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

// Exits with 2 on wrong usage and with 1 when any file cannot be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER ICON_NAME\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string name = argv[2];
  std::vector<icon::IcoImage> images;
  for (int size : icon::kIconSizes) {
    std::vector<std::uint8_t> png = icon::EncodePng(size, size, icon::DrawIcon(size));
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path path = folder / sizeName / "apps" / (name + ".png");
    // An empty PNG means encoding failed. The run stops at the first size that fails, and files
    // already written stay in place.
    if (png.empty() || !WriteFile(path, png)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
    // The PNG bytes can be moved into the ICO list because this size's file has already been
    // written.
    images.push_back({size, std::move(png)});
  }
  const std::filesystem::path ico = folder / "tundralux.ico";
  if (!WriteFile(ico, icon::EncodeIco(images))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], ico.c_str());
    return 1;
  }
  return 0;
}
