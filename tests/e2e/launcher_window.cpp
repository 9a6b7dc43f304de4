/*
 * Implements the end-to-end fixture. SetUp opens an XDriver on the shared server and makes a
 * temporary folder and a cache folder. Launch starts the program as a ChildProcess in one of them,
 * logging beside the artifacts. The wait methods poll the window titled "GAME" until its geometry
 * or captured pixels match. Each capture and its mismatches stay in lastShot_, lastScreen_ and
 * lastMismatches_, which TearDown hands to SaveEvidence when a test failed.
 */
#include "launcher_window.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "test_folder.h"

namespace e2e {

std::string serverDisplay;

namespace {

using namespace std::chrono_literals;

}  // namespace

// Parameterized names hold '/', e.g. "Endings/LauncherEndingTest" and "EndsWithStatusZero/0"
// become "Endings_LauncherEndingTest.EndsWithStatusZero_0", one file name rather than a path.
std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::filesystem::path ArtifactFolder() {
  const char* folder = std::getenv("TUNDRALUX_E2E_ARTIFACTS");
  std::filesystem::path path = folder != nullptr ? folder : ".";
  // Created here so that the log and the screenshots always have a folder to go to.
  std::filesystem::create_directories(path);
  return path;
}

void LauncherWindowTest::SetUp() {
  ASSERT_FALSE(serverDisplay.empty()) << "Xvfb did not start";
  driver_ = std::make_unique<XDriver>(serverDisplay);
  ASSERT_NE(driver_->display(), nullptr);
  folder_ = MakeTemporaryFolder("tundralux-e2e");
  ASSERT_FALSE(folder_.empty());
  // The thumbnail cache goes to a folder of the test's own, never the home's nor the browsed
  // folder's.
  cacheHome_ = MakeTemporaryFolder("tundralux-e2e-cache");
  ASSERT_FALSE(cacheHome_.empty());
  logPath_ = ArtifactFolder() / (TestName() + ".program.log");
  // Drops a log left by an earlier run, so what a test reads from it is this run's alone.
  std::filesystem::remove(logPath_);
}

void LauncherWindowTest::TearDown() {
  if (HasFailure()) SaveEvidence();
  program_.reset();  // ends a program still running
  std::error_code ignored;
  // Errors are ignored so that cleanup goes on even if a folder is already gone.
  std::filesystem::remove_all(folder_, ignored);
  // Owner rights are added back first, so remove_all can enter the cache folder even if its rights
  // were taken away.
  std::filesystem::permissions(cacheHome_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(cacheHome_, ignored);
}

void LauncherWindowTest::Launch(std::map<std::string, std::string> set,
                                std::vector<std::string> unset) {
  ChildOptions options;
  options.arguments = command_;
  // An empty command_ means the build's own binary.
  if (options.arguments.empty()) options.arguments = {TUNDRALUX_BINARY};
  // Software GL for the Windows program under Wine; the Linux program has no GL.
  options.setEnvironment = {{"DISPLAY", serverDisplay},
                            {"LIBGL_ALWAYS_SOFTWARE", "1"},
                            {"XDG_CACHE_HOME", cacheHome_.string()}};
  // The caller's values replace the defaults, e.g. DISPLAY ":4095" or a longer PATH.
  for (const auto& [name, value] : set) options.setEnvironment[name] = value;
  options.unsetEnvironment = std::move(unset);
  // Without a launchFolder_ the program starts in folder_, where the test put its files.
  options.directory = (launchFolder_.empty() ? folder_ : launchFolder_).string();
  options.logPath = logPath_.string();
  program_ = std::make_unique<ChildProcess>(options);
  ASSERT_TRUE(program_->Started());
}

bool LauncherWindowTest::WaitForWindow(int width, int height, int left, int top) {
  return WaitUntil([&] {
    const WindowGeometry window = driver_->FindWindow("GAME");
    return window.viewable && window.width == width && window.height == height &&
           window.x == left && window.y == top;
  });
}

bool LauncherWindowTest::WaitForShot(
    const LogicalScreen& screen,
    const std::function<std::vector<MarkPixel>(const Image&)>& mismatchesOf,
    std::chrono::milliseconds limit) {
  lastScreen_ = screen;
  return WaitUntil(
      [&] {
        const WindowGeometry window = driver_->FindWindow("GAME");
        // While unmapped (as when a size key reopens it) the window counts as not ready and is not
        // captured.
        if (!window.viewable) return false;
        lastShot_ = driver_->CaptureWindow(window);
        lastMismatches_ = mismatchesOf(lastShot_);
        return lastMismatches_.empty();
      },
      limit);
}

bool LauncherWindowTest::WaitToShow(const LogicalScreen& screen,
                                    const std::vector<MarkPixel>& marks,
                                    std::chrono::milliseconds limit) {
  // An empty mismatch list would pass any image, so nothing to show never succeeds.
  if (marks.empty()) return false;
  return WaitForShot(
      screen, [&](const Image& shot) { return Mismatches(shot, screen, marks); }, limit);
}

bool LauncherWindowTest::WaitForMarks(const LogicalScreen& screen, int pointerX, int pointerY) {
  return WaitToShow(screen, TitleAndCrosshair(screen, pointerX, pointerY));
}

bool LauncherWindowTest::WaitForFrame(const LogicalScreen& screen, const Image& expected) {
  return WaitForShot(screen,
                     [&](const Image& shot) { return FrameMismatches(shot, screen, expected); });
}

void LauncherWindowTest::PointAt(int x, int y) {
  driver_->MovePointer(x, y);
  pointerX_ = x;
  pointerY_ = y;
}

void LauncherWindowTest::PointAtLogical(const LogicalScreen& screen, int x, int y) {
  // The middle of the logical pixel's block, so that the program's mapping lands inside it.
  PointAt(x * screen.zoom + screen.zoom / 2,
          (screen.height - 1 - y) * screen.zoom + screen.zoom / 2);
}

void LauncherWindowTest::RightClick() {
  driver_->SetButton(3, true);
  std::this_thread::sleep_for(250ms);
  driver_->SetButton(3, false);
}

void LauncherWindowTest::TapKey(unsigned long keysym) {
  driver_->SetKey(keysym, true);
  std::this_thread::sleep_for(100ms);
  driver_->SetKey(keysym, false);
}

bool LauncherWindowTest::WaitForNextPass(const LogicalScreen& screen) {
  // One logical pixel left, or right when that would go below zero: at zoom 2, x 1801 becomes
  // 1799, and x 1 becomes 3.
  const int step = pointerX_ >= screen.zoom ? -screen.zoom : screen.zoom;
  PointAt(pointerX_ + step, pointerY_);
  return WaitForMarks(screen, pointerX_, pointerY_);
}

void LauncherWindowTest::WaitForFirstFrame() {
  ASSERT_TRUE(WaitForWindow(1920, 1080));
  ASSERT_TRUE(WaitForMarks(kHalfDesktop, pointerX_, pointerY_));
}

void LauncherWindowTest::ExpectExitStatus(int status) {
  const std::optional<int> exit = program_->WaitForExit(60s);
  ASSERT_TRUE(exit.has_value()) << "the program did not end";
  EXPECT_EQ(*exit, status);
}

Image LauncherWindowTest::FirstFrameOfTheBuild() {
  // Cleared so that Launch starts the build's binary; the caller's command is put back afterwards.
  const std::vector<std::string> command = std::exchange(command_, {});
  Launch();
  WaitForFirstFrame();
  Image frame = lastShot_;
  {
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
  command_ = command;
  return frame;
}

void LauncherWindowTest::SaveEvidence() {
  const std::filesystem::path folder = ArtifactFolder();
  const std::string name = TestName();
  // The diff is written only when the screenshot itself could be saved.
  if (SavePng((folder / (name + ".png")).string(), lastShot_)) {
    SavePng((folder / (name + ".diff.png")).string(),
            DiffImage(lastShot_, lastScreen_, lastMismatches_));
    std::fprintf(stderr, "screenshot and diff: %s/%s{.png,.diff.png} (%zu wrong pixels)\n",
                 folder.c_str(), name.c_str(), lastMismatches_.size());
  }
  std::fprintf(stderr, "program log: %s\n", logPath_.c_str());
}

}  // namespace e2e
