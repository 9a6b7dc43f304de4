/*
 * Compares a scripted frame with a binary PPM reference image and reports where they differ.
 * FromFrame turns the frame's bottom-row-first RGBA bytes into a top-row-first RGB image, and Read
 * and Write move that image to and from P6 files. MatchesGolden either overwrites the reference
 * when the update variable names this case, or reads the reference and checks its size. It then
 * compares the images pixel by pixel and builds a diff image along the way. On a failure it writes
 * the actual frame, and the diff when pixels differ, into the artifact folder.
 */
#include "golden_image.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Three bytes per pixel, so FromFrame and Read both fill rgb with width × height × 3 bytes.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
};

Image FromFrame(const scripted::Frame& frame) {
  Image image{frame.width, frame.height, {}};
  image.rgb.reserve(static_cast<std::size_t>(frame.width) * frame.height * 3);
  // The frame's row 0 is its bottom row, so rows are walked from the top down. With height 2,
  // frame row 1 becomes the image's first row.
  for (int row = frame.height - 1; row >= 0; --row) {
    for (int x = 0; x < frame.width; ++x) {
      // Frame pixels are four bytes and only the first three are copied, which drops alpha. In a
      // 4-wide frame, pixel x 2 of row 1 starts at (1 × 4 + 2) × 4 = 24.
      const std::size_t at = (static_cast<std::size_t>(row) * frame.width + x) * 4;
      image.rgb.insert(image.rgb.end(), frame.rgba.begin() + at, frame.rgba.begin() + at + 3);
    }
  }
  return image;
}

bool Read(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  // Only a P6 header passes. maxValue is read to get past the header, and the samples below are
  // always taken as single bytes.
  if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6") return false;
  // Skips the one whitespace byte that ends the header, so the binary samples start on the next
  // read.
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  // Fails when the file holds fewer than width × height × 3 sample bytes. A file that cannot be
  // opened already fails at the header read.
  return static_cast<bool>(in.read(reinterpret_cast<char*>(image.rgb.data()),
                                   static_cast<std::streamsize>(image.rgb.size())));
}

void Write(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
}

}  // namespace

testing::AssertionResult MatchesGolden(const std::string& name, const scripted::Frame& frame) {
  // The reference and the artifacts share the case name: the reference is <golden dir>/<name>.ppm.
  const std::string goldenPath = std::string(TUNDRALUX_GOLDEN_DIR) + "/" + name + ".ppm";
  const Image actual = FromFrame(frame);
  // Only the case named is rewritten: a change meant for one frame cannot slip into another.
  if (const char* update = std::getenv("TUNDRALUX_UPDATE_GOLDEN"); update && name == update) {
    Write(goldenPath, actual);
    std::printf("rewrote %s\n", goldenPath.c_str());
    // An update run counts as a pass and makes no comparison.
    return testing::AssertionSuccess();
  }
  const std::string base = std::string(TUNDRALUX_ARTIFACT_DIR) + "/" + name;
  Image golden;
  if (!Read(goldenPath, golden)) {
    // A new case's frame is looked at there before it is stored as the reference.
    Write(base + ".actual.ppm", actual);
    return testing::AssertionFailure()
           << "cannot read " << goldenPath << "; actual written to " << base << ".actual.ppm";
  }
  // Sizes are checked first because the loop below indexes actual by the reference's byte count.
  if (golden.width != actual.width || golden.height != actual.height) {
    Write(base + ".actual.ppm", actual);
    return testing::AssertionFailure() << "frame is " << actual.width << "x" << actual.height
                                       << ", reference is " << golden.width << "x" << golden.height
                                       << "; actual written to " << base << ".actual.ppm";
  }
  // The diff starts as the reference with every channel divided by 4, so 200 becomes 50. Differing
  // pixels then get full red.
  Image diff = golden;
  std::ostringstream first;
  int differing = 0;
  for (std::size_t i = 0; i < golden.rgb.size(); i += 3) {
    const bool same = golden.rgb[i] == actual.rgb[i] && golden.rgb[i + 1] == actual.rgb[i + 1] &&
                      golden.rgb[i + 2] == actual.rgb[i + 2];
    for (std::size_t c = 0; c < 3; ++c)
      diff.rgb[i + c] = static_cast<std::uint8_t>(diff.rgb[i + c] / 4);
    if (same) continue;
    // Only red is raised. Green and blue keep their dimmed reference values.
    diff.rgb[i] = 255;
    // Every differing pixel is counted, but only the first eight in top-row-first order are
    // listed.
    if (differing++ < 8) {
      const std::size_t pixel = i / 3;
      const int x = static_cast<int>(pixel % golden.width);
      // Image rows run from the top, so y is flipped back to the bottom-origin logical coordinate.
      // With height 540, image row 0 gives y 539.
      const int y = golden.height - 1 - static_cast<int>(pixel / golden.width);
      char line[96];
      std::snprintf(line, sizeof line,
                    "\n  logical (%d, %d): expected #%02x%02x%02x, got #%02x%02x%02x", x, y,
                    golden.rgb[i], golden.rgb[i + 1], golden.rgb[i + 2], actual.rgb[i],
                    actual.rgb[i + 1], actual.rgb[i + 2]);
      first << line;
    }
  }
  if (differing == 0) return testing::AssertionSuccess();
  Write(base + ".actual.ppm", actual);
  Write(base + ".diff.ppm", diff);
  return testing::AssertionFailure()
         << differing << " pixels differ from " << goldenPath << first.str()
         << "\n  actual: " << base << ".actual.ppm, diff: " << base << ".diff.ppm";
}
