// make_seeds.cpp — writes the seed corpus of every fuzz target: small valid files of each
// kind, built by the same fixture writers as the unit tests.
//
// Usage: tundralux_fuzz_seeds <folder>; makes <folder>/<target>/ for each target.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "picture_files.h"

namespace {

namespace fs = std::filesystem;

TestPicture Gradient(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 30), 7};
  });
}

// At most four colours, so that the 1- and 4-bit palettes hold them.
TestPicture Checks(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    return (x + y) % 2 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
}

void WriteJpegSeeds(const fs::path& folder) {
  const JpegKind kinds[] = {JpegKind::baseline444, JpegKind::baseline420, JpegKind::progressive,
                            JpegKind::greyscale};
  int n = 0;
  for (const JpegKind kind : kinds) {
    WriteJpeg(folder / ("seed" + std::to_string(n++) + ".jpg"), Gradient(3, 5), kind);
    WriteJpeg(folder / ("seed" + std::to_string(n++) + ".jpg"), Gradient(17, 9), kind);
  }
  WriteJpeg(folder / "one_pixel.jpg", Gradient(1, 1), JpegKind::baseline420);
}

void WriteBmpSeeds(const fs::path& folder) {
  int n = 0;
  for (const int bits : {1, 4, 8, 24, 32}) {
    for (const bool topDown : {false, true}) {
      WriteBmp(folder / ("seed" + std::to_string(n++) + ".bmp"), Checks(5, 3), bits, topDown);
    }
  }
  WriteBmp(folder / "gradient.bmp", Gradient(6, 4), 24, false);
}

void WriteAssetSeeds(const fs::path& folder) {
  int n = 0;
  for (const std::uint32_t infoBytes : {40u, 108u, 124u}) {
    bmp_fixture::Header header;
    header.infoHeaderBytes = infoBytes;
    bmp_fixture::WriteFile(folder / ("seed" + std::to_string(n++) + ".bmp"),
                           bmp_fixture::BitmapBytes(header));
  }
  bmp_fixture::Header odd;  // rows with padding
  odd.width = 3;
  odd.height = 3;
  bmp_fixture::WriteFile(folder / "padded.bmp", bmp_fixture::BitmapBytes(odd));
}

void WriteText(const fs::path& path, const std::string& bytes) {
  WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void WriteNameSeeds(const fs::path& folder) {
  const char* names[] = {"photo.JPG", "photo.Jpeg",      "anim.gif",
                         "notes.txt", "archive.tar.bmp", ".jpg",
                         "no_dot",    "ends.",           "a.ico",
                         "b.EMF",     "c.wmf",           "x.abcdefghijklmnop",
                         "../up.bmp", "sub/dir.jpeg",    "http://host/pic.jpg"};
  int n = 0;
  for (const char* name : names) WriteText(folder / ("seed" + std::to_string(n++)), name);
}

// Pen (x, y) little-endian, colour, flags, then the text.
std::string TextInput(int x, int y, std::uint8_t flags, const std::string& text) {
  std::string bytes;
  for (const int value : {x, y}) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  }
  bytes += std::string{'\xFF', '\x80', '\x10', static_cast<char>(flags)};
  return bytes + text;
}

void WriteTextSeeds(const fs::path& folder) {
  std::string allCodes;
  for (int c = 1; c < 256; ++c) allCodes.push_back(static_cast<char>(c));
  const std::string inputs[] = {
      TextInput(10, 100, 0, "THUMBNAILS"),
      TextInput(300, 235, 1, "Hello, world! `{|}~"),
      TextInput(-20, 5, 0, allCodes),
      TextInput(0, 120, 0, "/home/user/" + std::string(300, 'p') + "/photos"),
      TextInput(100, 100, 0, "%s%n%d caf\xC3\xA9 \x1B[0m"),
  };
  int n = 0;
  for (const std::string& input : inputs) WriteText(folder / ("seed" + std::to_string(n++)), input);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const struct {
    const char* target;
    void (*write)(const fs::path&);
  } writers[] = {{"picture_jpeg", WriteJpegSeeds},
                 {"picture_bmp", WriteBmpSeeds},
                 {"asset_bitmap", WriteAssetSeeds},
                 {"picture_name", WriteNameSeeds},
                 {"text_drawing", WriteTextSeeds}};
  for (const auto& writer : writers) {
    fs::create_directories(root / writer.target);
    writer.write(root / writer.target);
  }
  return 0;
}
