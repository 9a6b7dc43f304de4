// The real program in a real window: started in a temporary folder on the tests' own Xvfb,
// driven through XTest, checked on the window's pixels. Every wait polls for the state it
// needs with a generous limit; every key is held until the program has acted on it and then
// released. A failing test leaves its screenshot, a diff and the program's log beside the
// test log.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "child_process.h"
#include "expected_marks.h"
#include "test_folder.h"
#include "x_driver.h"
#include "xvfb_server.h"

namespace e2e {

std::string serverDisplay;  // set by main once the server is up

namespace {

using namespace std::chrono_literals;

const LogicalScreen kHalfDesktop{960, 540, 2};
const LogicalScreen k1280x960{1280, 960, 1};
const LogicalScreen kWholeDesktop{1920, 1080, 1};

std::filesystem::path ArtifactFolder() {
  const char* folder = std::getenv("TUNDRALUX_E2E_ARTIFACTS");
  std::filesystem::path path = folder != nullptr ? folder : ".";
  std::filesystem::create_directories(path);
  return path;
}

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(serverDisplay.empty()) << "Xvfb did not start";
    driver_ = std::make_unique<XDriver>(serverDisplay);
    ASSERT_NE(driver_->display(), nullptr);
    folder_ = MakeTemporaryFolder("tundralux-e2e");
    ASSERT_FALSE(folder_.empty());
    logPath_ = ArtifactFolder() / (TestName() + ".program.log");
    std::filesystem::remove(logPath_);
  }

  void TearDown() override {
    if (HasFailure()) SaveEvidence();
    program_.reset();  // ends a program still running
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Starts the launcher with the environment changed as given.
  void Launch(std::map<std::string, std::string> set = {}, std::vector<std::string> unset = {}) {
    ChildOptions options;
    options.arguments = {TUNDRALUX_BINARY};
    options.setEnvironment = {{"DISPLAY", serverDisplay}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    for (const auto& [name, value] : set) options.setEnvironment[name] = value;
    options.unsetEnvironment = std::move(unset);
    options.directory = folder_.string();
    options.logPath = logPath_.string();
    program_ = std::make_unique<ChildProcess>(options);
    ASSERT_TRUE(program_->Started());
  }

  // Polls until the window "GAME" is shown at this size at the origin.
  bool WaitForWindow(int width, int height) {
    return WaitUntil([&] {
      const WindowGeometry window = driver_->FindWindow("GAME");
      return window.viewable && window.width == width && window.height == height && window.x == 0 &&
             window.y == 0;
    });
  }

  // Polls until the window shows the title and the crosshair of the pointer at (x, y) at
  // their exact logical pixels.
  bool WaitForMarks(const LogicalScreen& screen, int pointerX, int pointerY) {
    lastScreen_ = screen;
    const std::vector<MarkPixel> marks = TitleAndCrosshair(screen, pointerX, pointerY);
    return WaitUntil([&] {
      const WindowGeometry window = driver_->FindWindow("GAME");
      if (!window.viewable) return false;
      lastShot_ = driver_->CaptureWindow(window);
      lastMismatches_ = Mismatches(lastShot_, screen, marks);
      return lastMismatches_.empty();
    });
  }

  void PointAt(int x, int y) {
    driver_->MovePointer(x, y);
    pointerX_ = x;
    pointerY_ = y;
  }

  // A frame has been shown at the start-up size.
  void WaitForFirstFrame() {
    ASSERT_TRUE(WaitForWindow(1920, 1080));
    ASSERT_TRUE(WaitForMarks(kHalfDesktop, pointerX_, pointerY_));
  }

  void ExpectExitStatus(int status) {
    const std::optional<int> exit = program_->WaitForExit(60s);
    ASSERT_TRUE(exit.has_value()) << "the program did not end";
    EXPECT_EQ(*exit, status);
  }

  void SaveEvidence() {
    const std::filesystem::path folder = ArtifactFolder();
    const std::string name = TestName();
    if (SavePng((folder / (name + ".png")).string(), lastShot_)) {
      SavePng((folder / (name + ".diff.png")).string(),
              DiffImage(lastShot_, lastScreen_, lastMismatches_));
      std::fprintf(stderr, "screenshot and diff: %s/%s{.png,.diff.png} (%zu wrong pixels)\n",
                   folder.c_str(), name.c_str(), lastMismatches_.size());
    }
    std::fprintf(stderr, "program log: %s\n", logPath_.c_str());
  }

  std::unique_ptr<XDriver> driver_;
  std::unique_ptr<ChildProcess> program_;
  std::filesystem::path folder_;
  std::filesystem::path logPath_;
  int pointerX_ = 1801;
  int pointerY_ = 1001;
  Image lastShot_;
  LogicalScreen lastScreen_;
  std::vector<MarkPixel> lastMismatches_;
};

TEST_F(LauncherWindowTest, ShowsTitleAndCrosshairAtTheirPixelsAndFollowsThePointer) {
  PointAt(1801, 1001);
  Launch();
  ASSERT_TRUE(WaitForWindow(1920, 1080));
  ASSERT_TRUE(WaitForMarks(kHalfDesktop, 1801, 1001));
  PointAt(1500, 700);
  EXPECT_TRUE(WaitForMarks(kHalfDesktop, 1500, 700));
  // Odd device positions land on the same logical pixel as the even one before them.
  PointAt(1503, 703);
  EXPECT_TRUE(WaitForMarks(kHalfDesktop, 1503, 703));
}

enum class Ending { escapeKey, closeMessage, terminationSignal, interruptSignal };

class LauncherEndingTest : public LauncherWindowTest,
                           public ::testing::WithParamInterface<Ending> {};

TEST_P(LauncherEndingTest, EndsWithStatusZero) {
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  switch (GetParam()) {
    case Ending::escapeKey: {
      HeldKey escape(*driver_, XK_Escape);
      ExpectExitStatus(0);
      break;
    }
    case Ending::closeMessage:
      driver_->SendDeleteWindow(driver_->FindWindow("GAME").window);
      ExpectExitStatus(0);
      break;
    case Ending::terminationSignal:
      program_->Signal(SIGTERM);
      ExpectExitStatus(0);
      break;
    case Ending::interruptSignal:
      program_->Signal(SIGINT);
      ExpectExitStatus(0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, LauncherEndingTest,
                         ::testing::Values(Ending::escapeKey, Ending::closeMessage,
                                           Ending::terminationSignal, Ending::interruptSignal));

TEST_F(LauncherWindowTest, SizeKeysReopenTheWindowAtTheirSizeAndZoom) {
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  struct Switch {
    unsigned long keysym;
    int width;
    int height;
    LogicalScreen screen;
  };
  const Switch switches[] = {
      {XK_F6, 1280, 960, k1280x960},
      {XK_F8, 1920, 1080, kWholeDesktop},
      {XK_F5, 1920, 1080, kHalfDesktop},
  };
  for (const Switch& step : switches) {
    SCOPED_TRACE(step.screen.width);
    {
      // Held until the new window shows a frame; the window is reopened on every pass
      // while the key is down.
      HeldKey key(*driver_, step.keysym);
      ASSERT_TRUE(WaitForWindow(step.width, step.height));
      ASSERT_TRUE(WaitForMarks(step.screen, pointerX_, pointerY_));
    }
    ASSERT_TRUE(WaitForWindow(step.width, step.height));
    ASSERT_TRUE(WaitForMarks(step.screen, pointerX_, pointerY_));
  }
}

TEST_F(LauncherWindowTest, MDragsThe1280WideWindowWithThePointer) {
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  {
    HeldKey f6(*driver_, XK_F6);
    ASSERT_TRUE(WaitForWindow(1280, 960));
  }
  PointAt(200, 100);
  HeldKey m(*driver_, XK_m);
  for (const auto& [x, y] : {std::pair{200, 100}, std::pair{500, 60}, std::pair{31, 7}}) {
    PointAt(x, y);
    EXPECT_TRUE(WaitUntil([&] {
      const WindowGeometry window = driver_->FindWindow("GAME");
      return window.x == x && window.y == y && window.width == 1280 && window.height == 960;
    })) << "window not at "
        << x << "," << y;
  }
}

TEST_F(LauncherWindowTest, WithoutAnyDisplayEndsWithStatusOneAndSaysWhy) {
  struct Case {
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
    const char* reason;
  };
  const Case cases[] = {
      {{}, {"DISPLAY"}, "DISPLAY is not set"},
      {{{"DISPLAY", ":4095"}}, {}, "cannot open the X display \":4095\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::filesystem::remove(logPath_);
    Launch(c.set, c.unset);
    ExpectExitStatus(1);
    const std::string log = ReadText(logPath_);
    EXPECT_NE(log.find("tundralux: cannot start"), std::string::npos) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const e2e::XvfbServer server((e2e::ArtifactFolder() / "xvfb.log").string());
  e2e::serverDisplay = server.DisplayName();
  if (e2e::serverDisplay.empty()) {
    std::fprintf(stderr, "e2e: Xvfb could not be started\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
