// The installed program (the Debian package's /usr/bin/tundralux; scripts/test-package passes
// its path in TUNDRALUX_INSTALLED_BINARY) on the tests' Xvfb, started in a folder and started
// elsewhere with the folder as its argument: it shows the same first frame as the build's own
// program there and ends on Escape with status 0.
// The package is built with other flags than the test tree, so the frames are compared.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher_window.h"

namespace e2e {
namespace {

class InstalledProgramTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    const char* installed = std::getenv("TUNDRALUX_INSTALLED_BINARY");
    if (installed == nullptr || installed[0] == '\0') {
      GTEST_SKIP() << "TUNDRALUX_INSTALLED_BINARY is not set";
    }
    ASSERT_TRUE(std::filesystem::exists(installed)) << installed;
    installed_ = installed;
    LauncherWindowTest::SetUp();
    std::filesystem::create_directory(folder_ / "holiday");
    for (const char* name : {"clip one.avi", "notes.txt"}) std::ofstream(folder_ / name) << "x";
  }

  std::string installed_;
};

TEST_F(InstalledProgramTest, ShowsTheBuildsFirstFrameAndEndsOnEscape) {
  PointAt(1801, 1001);
  const Image builtFrame = FirstFrameOfTheBuild();
  ASSERT_FALSE(HasFailure());

  // Started inside the folder, then from elsewhere with the folder as its argument, as the
  // file manager's "Open With" does.
  const std::filesystem::path elsewhere = folder_ / "holiday";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{installed_}, {installed_, folder_.string()}}) {
    SCOPED_TRACE(command.size());
    command_ = command;
    launchFolder_ = command.size() == 1 ? std::filesystem::path() : elsewhere;
    Launch();
    WaitForFirstFrame();
    EXPECT_TRUE(lastShot_.width == builtFrame.width && lastShot_.height == builtFrame.height &&
                lastShot_.rgb == builtFrame.rgb)
        << "the installed program's first frame differs from the build's";
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
}

}  // namespace
}  // namespace e2e
