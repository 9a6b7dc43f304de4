// fuzz_regressions_test.cpp — every input that ever made a fuzz target fail, replayed through
// the same entry the fuzzer calls (fuzz/fuzz_entries.h). The entries abort on a broken
// promise and the sanitizer build catches memory faults, so a passing replay is the check.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "state/launcher_state.h"

namespace {

class FuzzRegressionTest : public LauncherTest {};

TEST_F(FuzzRegressionTest, EveryKeptInputRunsCleanThroughItsTarget) {
  const std::filesystem::path root = TUNDRALUX_FUZZ_REGRESSIONS_DIR;
  for (const fuzz::Target& target : fuzz::Targets()) {
    const std::filesystem::path folder = root / target.name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(file.path().string());
      const std::vector<std::uint8_t> bytes = ReadBytes(file.path());
      target.entry(bytes.data(), bytes.size());
    }
  }
}

// The seeds the fuzz script starts from, written here the same way, must pass too: a target
// that fails on valid input would hide every real find behind that one.
TEST_F(FuzzRegressionTest, ValidPicturesAreShownByThePictureTargets) {
  const TestPicture picture = MakePicture(5, 3, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y), 9};
  });
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, JpegKind::baseline420);
  fuzz::PictureJpeg(jpeg.data(), jpeg.size());
  EXPECT_EQ(launcherState.pictureShown, 1);
  EXPECT_EQ(launcherState.currentPicture.width, 5u);

  WriteBmp(folder_ / "p.bmp", picture, 24, false);
  const std::vector<std::uint8_t> bmp = ReadBytes(folder_ / "p.bmp");
  fuzz::PictureBmp(bmp.data(), bmp.size());
  EXPECT_EQ(launcherState.pictureShown, 1);
  EXPECT_EQ(launcherState.currentPicture.height, 3u);
}

}  // namespace
