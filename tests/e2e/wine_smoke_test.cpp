// The Windows program under Wine, on the tests' own Xvfb: it must show the same start-up
// frame as the Linux program in the same folder on the same desktop, switch size, toggle the
// grid and end with status 0 on Escape.
//
// Each run makes a fresh Wine prefix in a temporary folder, with the X11 driver's Managed set
// to "N": without a window manager, managed windows stall two seconds on destruction and only
// a focused window sees keys. The wineserver is stopped before the X server goes.
// The Windows program's path comes from TUNDRALUX_WINDOWS_EXE (scripts/test-windows sets it).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "child_process.h"
#include "expected_marks.h"
#include "test_folder.h"
#include "x_driver.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kWineLoader[] = "/usr/lib/wine/wine64";
constexpr char kWineServer[] = "/usr/lib/wine/wineserver";
const LogicalScreen kHalfDesktop{960, 540, 2};
const LogicalScreen k1280x960{1280, 960, 1};

std::string serverDisplay;
std::filesystem::path winePrefix;

std::filesystem::path ArtifactFolder() {
  const char* folder = std::getenv("TUNDRALUX_E2E_ARTIFACTS");
  std::filesystem::path path = folder != nullptr ? folder : ".";
  std::filesystem::create_directories(path);
  return path;
}

std::map<std::string, std::string> WineEnvironment() {
  return {{"WINEPREFIX", winePrefix.string()},
          {"WINEDEBUG", "-all"},
          {"WINELOADER", kWineLoader},
          // No installer prompts for the .NET and HTML engines the program does not use.
          {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

// Runs a Wine tool to its end; its status, or nullopt when it did not end in time.
std::optional<int> RunWine(std::vector<std::string> arguments, const std::string& logPath,
                           std::chrono::seconds limit) {
  ChildOptions options;
  options.arguments = std::move(arguments);
  options.setEnvironment = WineEnvironment();
  options.unsetEnvironment = {"DISPLAY"};
  options.logPath = logPath;
  ChildProcess tool(options);
  return tool.WaitForExit(limit);
}

// Ends every Wine process of the prefix (the program, its desktop process) and the server.
void StopWineServer() {
  if (winePrefix.empty()) return;
  RunWine({kWineServer, "-k"}, "/dev/null", 30s);
  RunWine({kWineServer, "-w"}, "/dev/null", 30s);
}

// A fresh prefix: first start of Wine, then the X11 driver told to manage no window.
bool MakeWinePrefix(const std::string& logPath) {
  const std::filesystem::path home = MakeTemporaryFolder("tundralux-wine");
  if (home.empty()) return false;
  winePrefix = home / "prefix";
  const auto booted = RunWine({kWineLoader, "wineboot", "-i"}, logPath, 300s);
  if (!booted || *booted != 0) return false;
  const auto set = RunWine({kWineLoader, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v",
                            "Managed", "/t", "REG_SZ", "/d", "N", "/f"},
                           logPath, 120s);
  StopWineServer();
  return set && *set == 0;
}

class WineSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("TUNDRALUX_WINDOWS_EXE");
    if (exe == nullptr || exe[0] == '\0') GTEST_SKIP() << "TUNDRALUX_WINDOWS_EXE is not set";
    windowsExe_ = exe;
    ASSERT_TRUE(std::filesystem::exists(windowsExe_)) << windowsExe_;
    ASSERT_FALSE(serverDisplay.empty()) << "Xvfb did not start";
    ASSERT_FALSE(winePrefix.empty()) << "no Wine prefix";
    driver_ = std::make_unique<XDriver>(serverDisplay);
    ASSERT_NE(driver_->display(), nullptr);
    folder_ = MakeTemporaryFolder("tundralux-e2e");
    ASSERT_FALSE(folder_.empty());
    // A small folder: two sub-folders and three files beside "." and "..".
    std::filesystem::create_directory(folder_ / "holiday");
    std::filesystem::create_directory(folder_ / "work");
    for (const char* name : {"clip one.avi", "notes.txt", "z.txt"}) {
      std::ofstream(folder_ / name) << "x";
    }
    entryCount_ = 7;
  }

  void TearDown() override {
    if (HasFailure()) SaveEvidence();
    program_.reset();
    StopWineServer();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  void Launch(std::vector<std::string> arguments, std::map<std::string, std::string> set,
              const std::string& log) {
    ChildOptions options;
    options.arguments = std::move(arguments);
    options.setEnvironment = std::move(set);
    options.setEnvironment["DISPLAY"] = serverDisplay;
    options.setEnvironment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.directory = folder_.string();
    options.logPath = (ArtifactFolder() / log).string();
    std::filesystem::remove(options.logPath);
    program_ = std::make_unique<ChildProcess>(options);
    ASSERT_TRUE(program_->Started());
  }

  bool WaitForWindow(int width, int height, std::chrono::milliseconds limit = 120s) {
    return WaitUntil(
        [&] {
          const WindowGeometry window = driver_->FindWindow("GAME");
          return window.viewable && window.width == width && window.height == height &&
                 window.x == 0 && window.y == 0;
        },
        limit);
  }

  // Polls until the window shows the title and the crosshair at their pixels; keeps the shot.
  bool WaitForMarks(const LogicalScreen& screen, std::chrono::milliseconds limit = 60s) {
    const std::vector<MarkPixel> marks = TitleAndCrosshair(screen, pointerX_, pointerY_);
    return WaitUntil(
        [&] {
          const WindowGeometry window = driver_->FindWindow("GAME");
          if (!window.viewable) return false;
          shot_ = driver_->CaptureWindow(window);
          return Mismatches(shot_, screen, marks).empty();
        },
        limit);
  }

  // The start-up frame: the list of the folder with the overlay and the crosshair.
  Image StartUpFrame() {
    EXPECT_TRUE(WaitForWindow(1920, 1080));
    EXPECT_TRUE(WaitForMarks(kHalfDesktop));
    return shot_;
  }

  void EndWithEscape() {
    HeldKey escape(*driver_, XK_Escape);
    const std::optional<int> status = program_->WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
  }

  // Device rows of the folder caption and the list rows: their texts differ by design (the
  // path's form) or by the platform's listing order.
  bool InListingRows(int deviceRow) const {
    const LogicalScreen& screen = kHalfDesktop;
    const int y = screen.height - 1 - deviceRow / screen.zoom;  // logical, from the bottom
    const int lowest = screen.height - 26 - 8 * entryCount_ - 10;
    return y >= lowest && y <= screen.height - 19;
  }

  void SaveEvidence() {
    SavePng((ArtifactFolder() / "wine_smoke.png").string(), shot_);
    std::fprintf(stderr, "last screenshot and logs: %s\n", ArtifactFolder().c_str());
  }

  void PointAt(int x, int y) {
    driver_->MovePointer(x, y);
    pointerX_ = x;
    pointerY_ = y;
  }

  std::filesystem::path windowsExe_;
  std::unique_ptr<XDriver> driver_;
  int pointerX_ = 0;
  int pointerY_ = 0;
  std::unique_ptr<ChildProcess> program_;
  std::filesystem::path folder_;
  int entryCount_ = 0;
  Image shot_;
};

TEST_F(WineSmokeTest, StartsLikeTheLinuxBuildSwitchesSizeTogglesTheGridAndQuits) {
  PointAt(1801, 1001);

  Launch({TUNDRALUX_BINARY}, {}, "wine_smoke.linux.log");
  const Image linuxFrame = StartUpFrame();
  EndWithEscape();
  ASSERT_FALSE(HasFatalFailure());

  std::map<std::string, std::string> wine = WineEnvironment();
  Launch({kWineLoader, windowsExe_.string()}, wine, "wine_smoke.windows.log");
  const Image windowsFrame = StartUpFrame();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(windowsFrame.width, linuxFrame.width);
  ASSERT_EQ(windowsFrame.height, linuxFrame.height);
  int differing = 0;
  Image diff = windowsFrame;
  for (int y = 0; y < windowsFrame.height; ++y) {
    if (InListingRows(y)) continue;
    for (int x = 0; x < windowsFrame.width; ++x) {
      if (windowsFrame.At(x, y) != linuxFrame.At(x, y)) {
        differing += 1;
        diff.Set(x, y, 0xFF0000);
      }
    }
  }
  if (differing != 0) {
    SavePng((ArtifactFolder() / "wine_smoke.linux.png").string(), linuxFrame);
    SavePng((ArtifactFolder() / "wine_smoke.diff.png").string(), diff);
  }
  EXPECT_EQ(differing, 0) << "pixels differ from the Linux build's start-up frame";

  // F6: the 1280 × 960 window at zoom 1.
  {
    HeldKey f6(*driver_, XK_F6);
    ASSERT_TRUE(WaitForWindow(1280, 960, 60s));
  }
  // Wine sees keys only while the pointer is over its window.
  PointAt(1001, 701);
  ASSERT_TRUE(WaitForMarks(k1280x960));
  const Image listFrame = shot_;
  // T: the thumbnail grid replaces the list. Every pass that sees T held toggles, and the
  // grid is drawn on the pass after the toggle, so T is tapped (shorter than the toggle's
  // 180 ms pause) until the grid stays.
  bool gridShown = false;
  for (int tap = 0; tap < 20 && !gridShown; ++tap) {
    {
      HeldKey t(*driver_, XK_t);
      std::this_thread::sleep_for(100ms);
    }
    gridShown = WaitUntil(
        [&] {
          const WindowGeometry window = driver_->FindWindow("GAME");
          if (!window.viewable) return false;
          shot_ = driver_->CaptureWindow(window);
          return shot_.width == listFrame.width && shot_.rgb != listFrame.rgb;
        },
        2s);
  }
  EXPECT_TRUE(gridShown) << "T did not bring up the thumbnail grid";
  EndWithEscape();
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string log = (e2e::ArtifactFolder() / "wine_prefix.log").string();
  std::filesystem::remove(log);
  if (std::getenv("TUNDRALUX_WINDOWS_EXE") != nullptr && !e2e::MakeWinePrefix(log)) {
    std::fprintf(stderr, "wine e2e: the Wine prefix could not be made (see %s)\n", log.c_str());
    return 1;
  }
  int result = 1;
  {
    const e2e::XvfbServer server((e2e::ArtifactFolder() / "wine_xvfb.log").string());
    e2e::serverDisplay = server.DisplayName();
    if (e2e::serverDisplay.empty()) {
      std::fprintf(stderr, "wine e2e: Xvfb could not be started\n");
    } else {
      result = RUN_ALL_TESTS();
    }
    // Wine's processes talk to the X server: they go first.
    e2e::StopWineServer();
  }
  std::error_code ignored;
  if (!e2e::winePrefix.empty()) {
    std::filesystem::remove_all(e2e::winePrefix.parent_path(), ignored);
  }
  return result;
}
