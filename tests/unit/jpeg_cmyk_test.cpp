// CMYK and YCCK JPEGs with Adobe's inverted channels become RGB: red = C × K / 255, green =
// M × K / 255, blue = Y × K / 255, rounded, on the full and the row-sampled path alike.
//
// Linux only: the fixtures come from libjpeg's compressor, and on Windows JPEGs go through the
// platform's own loader.
#ifndef _WIN32
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cell_reference.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/picture_limits.h"
#include "platform/platform.h"

namespace {

using Cmyk = std::array<int, 4>;

int Scaled(int channel, int black) {
  return (channel * black + 127) / 255;
}

// The Adobe APP14 segment's transform byte: 0 plain CMYK, 2 YCCK; -1 without the marker.
int AdobeTransform(const std::vector<std::uint8_t>& jpeg) {
  for (std::size_t i = 0; i + 16 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xEE &&
        std::string(jpeg.begin() + i + 4, jpeg.begin() + i + 9) == "Adobe") {
      return jpeg[i + 15];
    }
  }
  return -1;
}

class JpegCmykTest : public LauncherTest {};

TEST_F(JpegCmykTest, InkChannelsBecomeRgbTimesBlack) {
  // Four flat 16 × 16 quadrants, stored values: no ink (white), full magenta, yellow and black
  // ink (red), a mid tone under half the black, and a dark one.
  const Cmyk quadrants[2][2] = {{Cmyk{255, 255, 255, 255}, Cmyk{255, 0, 0, 255}},
                                {Cmyk{200, 100, 50, 128}, Cmyk{30, 90, 240, 60}}};
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      for (const int v : quadrants[y / 16][x / 16]) pixels.push_back(static_cast<std::uint8_t>(v));
    }
  }
  for (const bool ycck : {false, true}) {
    const std::string what = ycck ? "YCCK" : "CMYK";
    const std::vector<std::uint8_t> jpeg = EncodeCmykJpeg(32, 32, pixels, ycck);
    ASSERT_EQ(AdobeTransform(jpeg), ycck ? 2 : 0) << what;
    const std::string path = (folder_ / "ink.jpg").string();
    WriteBytes(path, jpeg);

    platform::PixelStore rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(platform::DecodePictureFile(path.c_str(), kMaxPicturePixels, rgba, width, height))
        << what;
    ASSERT_EQ(width, 32u);
    ASSERT_EQ(height, 32u);
    // Middles of the quadrants, y from the bottom. Quality 100 over flat blocks gives the
    // stored values back within a step or two, which the product keeps within 3.
    const struct {
      int x, y;
      Cmyk ink;
    } probes[] = {{8, 24, quadrants[0][0]},
                  {24, 24, quadrants[0][1]},
                  {8, 8, quadrants[1][0]},
                  {24, 8, quadrants[1][1]}};
    for (const auto& probe : probes) {
      const std::uint8_t* p = rgba.data() + (probe.y * 32 + probe.x) * 4;
      const int black = probe.ink[3];
      const std::string at =
          what + " at " + std::to_string(probe.x) + ", " + std::to_string(probe.y);
      EXPECT_NEAR(p[0], Scaled(probe.ink[0], black), 3) << at;
      EXPECT_NEAR(p[1], Scaled(probe.ink[1], black), 3) << at;
      EXPECT_NEAR(p[2], Scaled(probe.ink[2], black), 3) << at;
    }
    // The row-sampled cells hold the full decode's bytes.
    for (const int cellWidth : {140, 200}) {
      const CellSamples sampled = CellFromSampledRows(path.c_str(), cellWidth);
      EXPECT_TRUE(sampled.decoded) << what;
      EXPECT_TRUE(sampled == CellFromFullDecode(path.c_str(), cellWidth)) << what;
    }
  }
}

// Exactly the rule, with the rounding, on values that survive compression unchanged: flat
// white and flat red with each black level from a flat picture.
TEST_F(JpegCmykTest, RoundingFollowsTheRuleExactly) {
  for (const int black : {0, 1, 127, 128, 200, 254, 255}) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i) {
      pixels.insert(pixels.end(), {255, 170, 85, static_cast<std::uint8_t>(black)});
    }
    const std::string path = (folder_ / "flat.jpg").string();
    WriteBytes(path, EncodeCmykJpeg(16, 16, pixels, false));
    platform::PixelStore rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(platform::DecodePictureFile(path.c_str(), kMaxPicturePixels, rgba, width, height));
    const std::uint8_t* p = rgba.data() + (8 * 16 + 8) * 4;
    EXPECT_EQ(p[0], Scaled(255, black)) << "black " << black;
    EXPECT_EQ(p[1], Scaled(170, black)) << "black " << black;
    EXPECT_EQ(p[2], Scaled(85, black)) << "black " << black;
  }
}

}  // namespace
#endif
