// The picture loader: classification, decoding into the buffer and the refusals.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <cstring>
#include <string>

#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"

namespace {

class TextureLoaderTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    GivePictureBuffer();
    BrowseFolder(folder_);
  }

  PictureInfo& info = launcherState.currentPicture;

  // The buffer's pixel (x, y), y counted from the bottom, as RGBA.
  static std::array<std::uint8_t, 4> BufferPixel(int x, int y) {
    const std::uint8_t* p = textureLoader.pixels + (y * textureLoader.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST_F(TextureLoaderTest, ClassifiesByTheLastExtensionIgnoringCase) {
  struct Case {
    const char* name;
    int kind;
    int decodable;
  } cases[] = {
      {"photo.JPG", 2, 1},
      {"photo.Jpeg", 2, 1},
      {"photo.jpg", 2, 1},
      {"x.bmp", 1, 1},
      {"x.BMP", 1, 1},
      {"archive.tar.bmp", 1, 1},
      {"a.b.jpg", 2, 1},
      {".jpg", 2, 1},
      {"anim.gif", 5, 0},
      {"icon.ico", 6, 0},
      {"clip.emf", 7, 0},
      {"clip.WMF", 8, 0},
      {"notes.txt", 0, 0},
      {"nodot", 0, 0},
      {"ends.in.dot.", 0, 0},
      {"photo.jpg.txt", 0, 0},
      {"", 0, 0},
      {"x.png", 0, 0},
      // 16 characters after the dot match nothing, even though they start like "jpeg".
      {"x.jpegjpegjpegjpeg", 0, 0},
  };
  for (const Case& c : cases) {
    info = PictureInfo{9, 11, 12, 6408, 32};
    textureLoader.decodable = 7;
    EXPECT_EQ(textureLoader.ClassifyPicture(c.name, info), 1) << c.name;
    EXPECT_EQ(info.kind, c.kind) << c.name;
    EXPECT_EQ(textureLoader.decodable, c.decodable) << c.name;
    // Classification touches neither the size fields nor the buffer.
    EXPECT_EQ(info.width, 11u) << c.name;
    EXPECT_EQ(info.height, 12u) << c.name;
  }
}

TEST_F(TextureLoaderTest, ExtensionHoldsAtMostFifteenCharacters) {
  char extension[kMaxExtensionLength + 1];
  TextureLoader::GetExtension("x.abcdefghijklmno", extension);
  EXPECT_STREQ(extension, "abcdefghijklmno");
  TextureLoader::GetExtension("x.abcdefghijklmnop", extension);
  EXPECT_STREQ(extension, "");
  TextureLoader::GetExtension("archive.tar.bmp", extension);
  EXPECT_STREQ(extension, "bmp");
}

// A 3 × 2 picture (odd width, so BMP rows are padded) with pure black, almost-black and
// distinct colours; top row first.
TestPicture SmallPattern() {
  const Rgb top[3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 1}};
  const Rgb bottom[3] = {{0, 255, 0}, {10, 20, 30}, {0, 0, 0}};
  return MakePicture(3, 2, [&](int x, int y) { return y == 0 ? top[x] : bottom[x]; });
}

// Checks the buffer holds the picture bottom row first, keyed with the default black key.
void ExpectKeyedBuffer(const TestPicture& picture, const std::string& what) {
  ASSERT_EQ(textureLoader.width, picture.width) << what;
  ASSERT_EQ(textureLoader.height, picture.height) << what;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb expected = picture.At(x, picture.height - 1 - y);
      const std::uint8_t* p = textureLoader.pixels + (y * picture.width + x) * 4;
      const std::uint8_t alpha = expected == Rgb{0, 0, 0} ? 0 : 255;
      EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}),
                (std::array<int, 4>{expected.r, expected.g, expected.b, alpha}))
          << what << " at (" << x << ", " << y << ") from the bottom";
    }
  }
}

TEST_F(TextureLoaderTest, DecodesBmpsOfEveryDepthAndRowOrderExactly) {
  const TestPicture full = SmallPattern();
  // 1 bit holds two colours: black and almost-black, the two the key tells apart.
  const TestPicture twoColours = MakePicture(3, 2, [](int x, int y) {
    return (x + y) % 2 == 0 ? Rgb{0, 0, 0} : Rgb{0, 0, 1};
  });
  struct Case {
    int bits;
    const TestPicture* picture;
  } cases[] = {{1, &twoColours}, {4, &full}, {8, &full}, {24, &full}, {32, &full}};
  int decodes = 0;
  for (const Case& c : cases) {
    for (const bool topDown : {false, true}) {
      const std::string what = std::to_string(c.bits) + (topDown ? " bits top-down" : " bits");
      WriteBmp(folder_ / "p.bmp", *c.picture, c.bits, topDown);
      info = PictureInfo{};
      ASSERT_EQ(textureLoader.LoadPicture("p.bmp", info), 1) << what;
      decodes += 1;
      EXPECT_EQ(textureLoader.decodeCount, decodes) << what;
      EXPECT_EQ(info.kind, 1) << what;
      EXPECT_EQ(info.width, 3u) << what;
      EXPECT_EQ(info.height, 2u) << what;
      EXPECT_EQ(info.format, 6408) << what;
      EXPECT_EQ(info.bitsPerPixel, 32u) << what;
      ExpectKeyedBuffer(*c.picture, what);
    }
  }
}

TEST_F(TextureLoaderTest, DecodesJpegsOfEveryKindWithinTolerance) {
  // Four flat 16 × 16 quadrants, so that neither quality 100 nor chroma subsampling moves the
  // colour far from each quadrant's middle.
  const Rgb quadrants[2][2] = {{{200, 40, 40}, {40, 200, 40}}, {{40, 40, 200}, {220, 220, 30}}};
  const TestPicture picture =
      MakePicture(32, 32, [&](int x, int y) { return quadrants[y / 16][x / 16]; });
  for (const JpegKind kind :
       {JpegKind::baseline444, JpegKind::baseline420, JpegKind::progressive, JpegKind::greyscale}) {
    const std::string what = "kind " + std::to_string(static_cast<int>(kind));
    WriteJpeg(folder_ / "p.jpeg", picture, kind);
    ASSERT_EQ(textureLoader.LoadPicture("p.jpeg", info), 1) << what;
    EXPECT_EQ(info.kind, 2) << what;
    EXPECT_EQ(info.width, 32u) << what;
    EXPECT_EQ(info.height, 32u) << what;
    // Middles of the quadrants, y from the bottom: the top-left quadrant lies at the top.
    const struct {
      int x, y;
      Rgb colour;
    } probes[] = {{8, 24, quadrants[0][0]},
                  {24, 24, quadrants[0][1]},
                  {8, 8, quadrants[1][0]},
                  {24, 8, quadrants[1][1]}};
    for (const auto& probe : probes) {
      const auto got = BufferPixel(probe.x, probe.y);
      const Rgb want = kind == JpegKind::greyscale
                           ? Rgb{probe.colour.g, probe.colour.g, probe.colour.g}
                           : probe.colour;
      EXPECT_NEAR(got[0], want.r, 4) << what << " at " << probe.x << ", " << probe.y;
      EXPECT_NEAR(got[1], want.g, 4) << what << " at " << probe.x << ", " << probe.y;
      EXPECT_NEAR(got[2], want.b, 4) << what << " at " << probe.x << ", " << probe.y;
      EXPECT_EQ(got[3], 255) << what;
    }
  }
}

// The loader's decode writes rows straight into its memory, several a call; its pixels are the
// whole-file decode's, byte for byte, whatever the kind, over more rows than one call reads and
// a last call that reads fewer.
TEST_F(TextureLoaderTest, JpegRowsWrittenInPlaceAreTheWholeFileDecodes) {
  const TestPicture picture = MakePicture(37, 53, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(20 + x * 6), static_cast<std::uint8_t>(30 + y * 4),
               static_cast<std::uint8_t>(40 + (x ^ y) * 3)};
  });
  for (const JpegKind kind : {JpegKind::baseline444, JpegKind::baseline422, JpegKind::baseline420,
                              JpegKind::baseline440, JpegKind::progressive, JpegKind::greyscale,
                              JpegKind::restartIntervals, JpegKind::multiScan}) {
    const std::string what = "kind " + std::to_string(static_cast<int>(kind));
    WriteJpeg(folder_ / "p.jpeg", picture, kind);
    platform::PixelStore whole;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(platform::DecodePictureFile((folder_ / "p.jpeg").string().c_str(),
                                            kMaxPicturePixels, whole, width, height))
        << what;
    textureLoader.ForgetDecodedFiles();
    ASSERT_EQ(textureLoader.LoadPicture("p.jpeg", info), 1) << what;
    ASSERT_EQ(info.width, width) << what;
    ASSERT_EQ(info.height, height) << what;
    for (std::size_t i = 0; i < std::size_t{width} * height * 4; i += 4) {
      ASSERT_EQ(std::memcmp(textureLoader.pixels + i, whole.data() + i, 3), 0)
          << what << " at pixel " << i / 4;
      ASSERT_EQ(textureLoader.pixels[i + 3], 255) << what;
    }
  }
}

TEST_F(TextureLoaderTest, ColourKeyDecidesAlpha) {
  const TestPicture picture = SmallPattern();  // black at top-left, (0, 0, 1) at top-right
  WriteBmp(folder_ / "p.bmp", picture, 24, false);
  struct Case {
    std::uint8_t on, r, g, b;
    int blackAlpha, almostBlackAlpha;
  } cases[] = {
      {1, 0, 0, 0, 0, 255},    // the constructor's key
      {1, 0, 0, 1, 255, 0},    // another key
      {0, 9, 9, 9, 255, 255},  // off: every pixel opaque, the key kept
  };
  for (const Case& c : cases) {
    textureLoader.SetColorKey(c.on, c.r, c.g, c.b);
    ASSERT_EQ(textureLoader.LoadPicture("p.bmp", info), 1);
    EXPECT_EQ(BufferPixel(0, 1)[3], c.blackAlpha) << "key " << int(c.r) << int(c.g) << int(c.b);
    EXPECT_EQ(BufferPixel(2, 1)[3], c.almostBlackAlpha);
    EXPECT_EQ(BufferPixel(1, 1)[0], 255);  // red stays red: the channels are in RGBA order
  }
  EXPECT_EQ(textureLoader.colorKey[2], 1);  // turning the key off left the colour alone
}

#ifndef _WIN32
// Peak resident memory in MB, to see that a refused header took no memory for its pixels.
long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}
#endif

// A valid 2 × 2 JPEG whose frame header then claims width × height pixels.
std::vector<std::uint8_t> JpegClaiming(int width, int height) {
  std::vector<std::uint8_t> bytes = EncodeJpeg(MakePicture(2, 2,
                                                           [](int, int) {
                                                             return Rgb{9, 9, 9};
                                                           }),
                                               JpegKind::baseline444);
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
      break;
    }
  }
  return bytes;
}

TEST_F(TextureLoaderTest, RefusalsChangeNothingButTheKind) {
  const std::vector<std::uint8_t> jpeg =
      EncodeJpeg(MakePicture(64, 64,
                             [](int x, int y) {
                               return Rgb{std::uint8_t(x * 4), std::uint8_t(y * 4), 7};
                             }),
                 JpegKind::baseline420);
  WriteBytes(folder_ / "truncated.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2});
  std::vector<std::uint8_t> badPrecision = jpeg;
  for (std::size_t i = 0; i + 4 < badPrecision.size(); ++i) {
    if (badPrecision[i] == 0xFF && badPrecision[i + 1] == 0xC0) badPrecision[i + 4] = 13;
  }
  WriteBytes(folder_ / "corrupt.jpg", badPrecision);
  WriteBytes(folder_ / "notapicture.jpg", {'h', 'e', 'l', 'l', 'o'});
  WriteBytes(folder_ / "empty.jpg", {});
  WriteBytes(folder_ / "empty.bmp", {});
  WriteBytes(folder_ / "renamed.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
  WriteBytes(folder_ / "huge.jpg", JpegClaiming(20000, 20000));
  // Within the limit (99,990,000 pixels), but with only a few bytes of rows behind it.
  WriteBytes(folder_ / "promises.jpg", JpegClaiming(10000, 9999));
  // A BMP header for 20000 × 20000 at 24 bits with no pixels behind it.
  std::vector<std::uint8_t> hugeBmp = ReadBytes(folder_ / "notapicture.jpg");
  {
    WriteBmp(folder_ / "huge.bmp",
             MakePicture(1, 1,
                         [](int, int) {
                           return Rgb{1, 2, 3};
                         }),
             24, false);
    hugeBmp = ReadBytes(folder_ / "huge.bmp");
    hugeBmp[18] = hugeBmp[22] = 20000 & 0xFF;
    hugeBmp[19] = hugeBmp[23] = 20000 >> 8;
    WriteBytes(folder_ / "huge.bmp", hugeBmp);
  }
  // A BMP whose pixel rows stop short of its header's size.
  WriteBmp(folder_ / "short.bmp",
           MakePicture(8, 8,
                       [](int, int) {
                         return Rgb{5, 6, 7};
                       }),
           24, false);
  std::vector<std::uint8_t> shortBmp = ReadBytes(folder_ / "short.bmp");
  shortBmp.resize(shortBmp.size() - 30);
  WriteBytes(folder_ / "short.bmp", shortBmp);
#ifndef _WIN32
  ASSERT_EQ(mkfifo((folder_ / "fifo.jpg").c_str(), 0600), 0);
  const char* const special = "fifo.jpg";
#else
  // Windows has no FIFOs; a device name in the folder opens the null device.
  const char* const special = "NUL.jpg";
#endif
  std::filesystem::create_directory(folder_ / "folder.jpg");
  const std::string tooLong = std::string(kFullPathCapacity, 'a') + ".jpg";

  struct Case {
    std::string name;
    int kind;
  };
  std::vector<Case> cases = {
      {"truncated.jpg", 2},
      {"corrupt.jpg", 2},
      {"notapicture.jpg", 2},
      {"empty.jpg", 2},
      {"empty.bmp", 1},
      {"renamed.jpg", 2},
      {"huge.jpg", 2},
      {"huge.bmp", 1},
      {"short.bmp", 1},
      {special, 2},
      {"folder.jpg", 2},
      {"missing.jpg", 2},
      {"http://example.invalid/p.jpg", 2},
      {tooLong, 2},
      {"anim.gif", 5},
  };
  WriteBmp(folder_ / "anim.gif", SmallPattern(), 24, false);  // a decodable file, wrong name

  const TestPicture previous = SmallPattern();
  WriteBmp(folder_ / "previous.bmp", previous, 24, false);
  ASSERT_EQ(textureLoader.LoadPicture("previous.bmp", info), 1);
#ifndef _WIN32
  const long peakBefore = PeakMegabytes();
#endif
#ifndef _WIN32
  // On Windows the platform's loader renders a JPEG cut short with its missing rows filled,
  // so the sizes describe pixels it wrote; only the decoders here refuse it.
  cases.push_back({"promises.jpg", 2});
  // A palette of two colours, and a pixel that names the sixth: there is no colour to show
  // (the platform's loader on Windows draws it in a colour of its own choosing).
  {
    const TestPicture twoColours = MakePicture(4, 2, [](int x, int) {
      return x == 0 ? Rgb{10, 20, 30} : Rgb{40, 50, 60};
    });
    WriteBmp(folder_ / "beyond-palette.bmp", twoColours, 8, false);
    std::vector<std::uint8_t> bytes = ReadBytes(folder_ / "beyond-palette.bmp");
    bytes[14 + 40 + 2 * 4 + 1] = 5;  // the second pixel of the bottom row
    WriteBytes(folder_ / "beyond-palette.bmp", bytes);
    cases.push_back({"beyond-palette.bmp", 1});
  }
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(textureLoader.LoadPicture(c.name.c_str(), info), 0) << c.name.substr(0, 40);
    EXPECT_EQ(info.kind, c.kind) << c.name.substr(0, 40);
    EXPECT_EQ(info.width, 3u) << c.name.substr(0, 40);
    EXPECT_EQ(info.height, 2u) << c.name.substr(0, 40);
    EXPECT_EQ(info.format, 6408);
    EXPECT_EQ(info.bitsPerPixel, 32u);
    EXPECT_EQ(textureLoader.decodeCount, 1) << c.name.substr(0, 40);
    ExpectKeyedBuffer(previous, c.name.substr(0, 40));
  }
#ifndef _WIN32
  // 20000 × 20000 pixels would have taken 1.6 GB had the headers not been refused first, and
  // the 400 MB promised by a header within the limit are never touched when the rows are not
  // there. (On Windows the platform's loader decodes a file whole before its size can be
  // asked.)
  EXPECT_LT(PeakMegabytes() - peakBefore, 200);
#endif
  // The working directory is where it was: a decode never leaves it elsewhere.
  EXPECT_EQ(std::filesystem::current_path(), folder_);
}

TEST_F(TextureLoaderTest, PictureIsToldByContentNotByName) {
  // As a loader that opens files by content: a BMP named .jpg is still a BMP.
  WriteBmp(folder_ / "really_a.jpg", SmallPattern(), 24, true);
  ASSERT_EQ(textureLoader.LoadPicture("really_a.jpg", info), 1);
  EXPECT_EQ(info.kind, 2);
  ExpectKeyedBuffer(SmallPattern(), "BMP named .jpg");
}

TEST_F(TextureLoaderTest, NoBufferNoDecode) {
  WriteBmp(folder_ / "p.bmp", SmallPattern(), 24, false);
  textureLoader.pixels = nullptr;
  EXPECT_EQ(textureLoader.LoadPicture("p.bmp", info), 0);
  EXPECT_EQ(textureLoader.decodeCount, 0);
  GivePictureBuffer();
}

}  // namespace
