// The Windows program under Wine, on the tests' own Xvfb: it must show the same start-up
// frame as the Linux program in the same folder on the same desktop, switch size, toggle the
// grid and end with status 0 on Escape; started with a folder argument, show that folder; and
// answer its command line.
//
// The binary makes a fresh Wine prefix in a temporary folder, with the X11 driver's Managed
// set to "N": without a window manager, managed windows stall two seconds on destruction and
// only a focused window sees keys. The wineserver is stopped before the X server goes. The
// Windows program's path comes from TUNDRALUX_WINDOWS_EXE (scripts/test-windows sets it).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher_window.h"
#include "test_folder.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kWineLoader[] = "/usr/lib/wine/wine64";
constexpr char kWineServer[] = "/usr/lib/wine/wineserver";

std::filesystem::path winePrefix;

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

class WineSmokeTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("TUNDRALUX_WINDOWS_EXE");
    if (exe == nullptr || exe[0] == '\0') GTEST_SKIP() << "TUNDRALUX_WINDOWS_EXE is not set";
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    ASSERT_FALSE(winePrefix.empty()) << "no Wine prefix";
    windowsExe_ = exe;
    LauncherWindowTest::SetUp();
    // A small folder: two sub-folders and three files beside "." and "..".
    std::filesystem::create_directory(folder_ / "holiday");
    std::filesystem::create_directory(folder_ / "work");
    for (const char* name : {"clip one.avi", "notes.txt", "z.txt"}) {
      std::ofstream(folder_ / name) << "x";
    }
  }

  void TearDown() override {
    LauncherWindowTest::TearDown();
    StopWineServer();
  }

  void LaunchUnderWine() {
    command_ = {kWineLoader, windowsExe_};
    Launch(WineEnvironment());
  }

  // Device rows of the folder caption and of the list rows: their texts differ by design
  // (the path's form) or by the platform's listing order.
  static bool InListingRows(int deviceRow) {
    const LogicalScreen& screen = kHalfDesktop;
    const int y = screen.height - 1 - deviceRow / screen.zoom;  // logical, from the bottom
    const int lowest = screen.height - 26 - 8 * kEntryCount - 10;
    return y >= lowest && y <= screen.height - 19;
  }

  static constexpr int kEntryCount = 7;
  std::string windowsExe_;
};

TEST_F(WineSmokeTest, StartsLikeTheLinuxBuildSwitchesSizeTogglesTheGridAndQuits) {
  PointAt(1801, 1001);
  const Image linuxFrame = FirstFrameOfTheBuild();
  ASSERT_FALSE(HasFailure());

  LaunchUnderWine();
  WaitForFirstFrame();
  const Image windowsFrame = lastShot_;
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
    SavePng((ArtifactFolder() / "wine_smoke.windows.png").string(), windowsFrame);
    SavePng((ArtifactFolder() / "wine_smoke.diff.png").string(), diff);
  }
  EXPECT_EQ(differing, 0) << "pixels differ from the Linux build's start-up frame";

  // F6: the 1280 × 960 window at zoom 1.
  {
    HeldKey f6(*driver_, XK_F6);
    ASSERT_TRUE(WaitForWindow(1280, 960));
  }
  // Wine sees input only while the pointer is over its window.
  PointAt(1001, 701);
  ASSERT_TRUE(WaitForMarks(k1280x960, pointerX_, pointerY_));
  const Image listFrame = lastShot_;
  // T: the thumbnail grid replaces the list. Every pass that sees T held toggles, and the grid
  // is drawn on the pass after the toggle, so T is tapped until the grid stays.
  bool gridShown = false;
  for (int tap = 0; tap < 20 && !gridShown; ++tap) {
    TapKey(XK_t);
    gridShown = WaitUntil(
        [&] {
          const WindowGeometry window = driver_->FindWindow("GAME");
          if (!window.viewable) return false;
          lastShot_ = driver_->CaptureWindow(window);
          return lastShot_.width == listFrame.width && lastShot_.rgb != listFrame.rgb;
        },
        2s);
  }
  EXPECT_TRUE(gridShown) << "T did not bring up the thumbnail grid";

  HeldKey escape(*driver_, XK_Escape);
  ExpectExitStatus(0);
}

// At rest, a key pressed and released back to back (far shorter than a pass) is met all the
// same, and once: a tap of T brings up the grid and leaves it there (a tap met twice would toggle
// back to the list after the 180 ms pause), and a tap of Escape ends the program.
TEST_F(WineSmokeTest, AtRestATapShorterThanAPassIsMetOnce) {
  PointAt(1801, 1001);
  LaunchUnderWine();
  WaitForFirstFrame();
  const Image listFrame = lastShot_;
  std::this_thread::sleep_for(1s);  // the start-up's work done: at rest
  const auto shows = [&](bool list) {
    const WindowGeometry window = driver_->FindWindow("GAME");
    if (!window.viewable) return false;
    lastShot_ = driver_->CaptureWindow(window);
    return lastShot_.width == listFrame.width && (lastShot_.rgb == listFrame.rgb) == list;
  };
  driver_->SetKey(XK_t, true);
  driver_->SetKey(XK_t, false);
  ASSERT_TRUE(WaitUntil([&] { return shows(false); }, 10s)) << "a tap of T was not met";
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(shows(false)) << "a tap of T toggled back to the list: met twice";

  driver_->SetKey(XK_Escape, true);
  driver_->SetKey(XK_Escape, false);
  ExpectExitStatus(0);
}

// A folder whose name holds a space, passed as the argument: the Windows command line quotes
// it, the program splits it back and enters it, and shows what it shows started inside it.
TEST_F(WineSmokeTest, AFolderArgumentWithASpaceShowsTheFolderAsIfStartedInsideIt) {
  const std::filesystem::path target = folder_ / "my pictures";
  std::filesystem::create_directories(target / "summer");
  for (const char* name : {"beach.bmp", "read me.txt"}) std::ofstream(target / name) << "x";
  PointAt(1801, 1001);
  launchFolder_ = target;
  LaunchUnderWine();
  WaitForFirstFrame();
  const Image inside = lastShot_;
  {
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
  ASSERT_FALSE(HasFailure());

  launchFolder_ = folder_;
  command_ = {kWineLoader, windowsExe_, "my pictures"};
  Launch(WineEnvironment());
  WaitForFirstFrame();
  EXPECT_TRUE(lastShot_.width == inside.width && lastShot_.height == inside.height &&
              lastShot_.rgb == inside.rgb)
      << "started with the folder as its argument, the first frame differs from the one "
         "started inside it";
  HeldKey escape(*driver_, XK_Escape);
  ExpectExitStatus(0);
}

// Answers and refusals under Wine: their status, and their text on the redirected streams.
TEST_F(WineSmokeTest, AnswersTheCommandLineWithItsStatusAndText) {
  std::ofstream(folder_ / "plain.txt") << "x";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string text;  // the start of what the program printed
  };
  const Case cases[] = {
      {{"--version"}, 0, "tundralux " TUNDRALUX_VERSION "\n"},
      {{"-h"}, 0, "usage: tundralux [OPTION]... [FOLDER]\n"},
      {{"--bogus"}, 2, "tundralux: unknown option '--bogus'; try 'tundralux --help'\n"},
      {{"missing folder"}, 2, "tundralux: cannot open folder 'missing folder': "},
      {{"plain.txt"}, 2, "tundralux: cannot open folder 'plain.txt': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::filesystem::remove(logPath_);
    command_ = {kWineLoader, windowsExe_};
    command_.insert(command_.end(), c.arguments.begin(), c.arguments.end());
    Launch(WineEnvironment());
    ExpectExitStatus(c.status);
    const std::string text = ReadText(logPath_);
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
  }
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
