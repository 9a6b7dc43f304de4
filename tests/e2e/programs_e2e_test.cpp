// The player and the file explorer started by the real program: stand-ins written by the test
// record their arguments; the player's stand-in opens a window with the player's exact title,
// which the launcher must move over its overlay.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher_window.h"
#include "state/launcher_state.h"
#include "test_folder.h"

namespace e2e {
namespace {

constexpr char kPlayerTitle[] = "Vorel video and audio player";

void WriteScript(const std::filesystem::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::istringstream text(ReadText(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// A process's /proc stat line, empty once the process is gone: one collected between the open
// and the read makes the read fail, which the stream reports by throwing.
std::string StatOf(const std::filesystem::path& process) {
  try {
    return ReadText(process / "stat");
  } catch (const std::exception&) {
    return {};
  }
}

// Children of pid that have ended but were not collected.
int Zombies(int pid) {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = StatOf(entry.path());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    std::istringstream(stat.substr(close + 2)) >> state >> parent;
    zombies += parent == pid && state == 'Z';
  }
  return zombies;
}

// The state letter of a process ('Z' for one ended and not collected), 0 once it is gone.
char ProcessState(int pid) {
  const std::string stat = StatOf("/proc/" + std::to_string(pid));
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

class ProgramsTest : public LauncherWindowTest {
 protected:
  void TearDown() override {
    EndPlayers();  // the stand-ins outlive the launcher
    LauncherWindowTest::TearDown();
  }

  // Ends every player stand-in started so far and waits for their windows to go, so that
  // the next window with the player's title is the next player's.
  void EndPlayers() {
    for (const std::string& pid : Lines(folder_ / "players.pid")) kill(std::stoi(pid), SIGTERM);
    std::filesystem::remove(folder_ / "players.pid");
    WaitUntil([&] { return driver_->FindWindow(kPlayerTitle).window == 0; });
  }

  // The only file of the folder is selected by a right click on its row.
  void SelectTheFile(const std::string& name) {
    const int slot = SlotOf(folder_, name);
    ASSERT_GT(slot, 0);
    PointAtLogical(kHalfDesktop, 11, kHalfDesktop.height - 26 - 8 * slot - 4);
    RightClick();
    ASSERT_TRUE(WaitForFrame(kHalfDesktop, ExpectedFrame(folder_, pointerX_, pointerY_, [&] {
                               launcherState.selectedEntry = slot;
                             })));
  }

  bool WaitForPlayerWindowAt(int left, int top,
                             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return WaitUntil(
        [&] {
          const WindowGeometry window = driver_->FindWindow(kPlayerTitle);
          return window.viewable && window.x == left && window.y == top && window.width == 600 &&
                 window.height == 600;
        },
        limit);
  }
};

TEST_F(ProgramsTest, ASecondClickOrPHandsTheFileToThePlayerAndPlacesItsWindow) {
  std::ofstream(folder_ / "clip one.avi") << "x";
  WriteScript(folder_ / "vorel.exe", "echo $$ >> '" + (folder_ / "players.pid").string() +
                                         "'\nprintf '%s\\n' \"$@\" > '" +
                                         (folder_ / "arguments.txt").string() + "'\nexec '" +
                                         TUNDRALUX_TEST_WINDOW + "' '" + kPlayerTitle + "' 60\n");
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  SelectTheFile("clip one.avi");
  RightClick();
  ASSERT_TRUE(WaitUntil([&] { return Lines(folder_ / "arguments.txt").size() == 3; }));
  EXPECT_EQ(Lines(folder_ / "arguments.txt"),
            (std::vector<std::string>{"rightful", folder_.string() + "/clip*one.avi", "0"}));
  // No offsets at zoom 2: the overlay's corner is the window's. If the player was slower
  // than the pause, P places the window it finds on the next try.
  if (!WaitForPlayerWindowAt(0, 0, std::chrono::seconds(5))) TapKey(XK_p);
  EXPECT_TRUE(WaitForPlayerWindowAt(0, 0));

  // N puts the overlay's corner at logical (100, 250): the window would go to (200, 580),
  // reaching past the launcher's bottom, so its top is lowered to 1080 − 600.
  PointAtLogical(kHalfDesktop, 100, 250);
  {
    HeldKey n(*driver_, XK_n);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::filesystem::remove(folder_ / "arguments.txt");
  EndPlayers();
  TapKey(XK_p);
  ASSERT_TRUE(WaitUntil([&] { return Lines(folder_ / "arguments.txt").size() == 3; }));
  if (!WaitForPlayerWindowAt(200, 480, std::chrono::seconds(5))) TapKey(XK_p);
  EXPECT_TRUE(WaitForPlayerWindowAt(200, 480));
}

TEST_F(ProgramsTest, FivePlayersThatEndLeaveNoZombies) {
  std::ofstream(folder_ / "song.ogg") << "x";
  WriteScript(folder_ / "vorel.exe", "echo run >> '" + (folder_ / "runs.txt").string() + "'\n");
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  SelectTheFile("song.ogg");
  for (int run = 1; run <= 5; ++run) {
    TapKey(XK_p);
    ASSERT_TRUE(WaitUntil([&] { return Lines(folder_ / "runs.txt").size() == std::size_t(run); }))
        << "run " << run;
    ASSERT_TRUE(WaitForNextPass(kHalfDesktop));  // the 340 ms pause is over
  }
  EXPECT_TRUE(WaitUntil([&] { return Zombies(program_->Pid()) == 0; }));
}

// A file manager that hands over and ends a while later, when the launcher has long come to
// rest: nothing moves or is pressed meanwhile, and its end alone must have it collected.
TEST_F(ProgramsTest, AnExplorerThatEndsWhileTheLauncherRestsIsCollectedAtOnce) {
  const std::filesystem::path bin = MakeTemporaryFolder("tundralux-e2e-bin");
  ASSERT_FALSE(bin.empty());
  const std::filesystem::path pidFile = bin / "explorer.pid";
  WriteScript(bin / "xdg-open", "echo $$ > '" + pidFile.string() + ".part'\nmv '" +
                                    pidFile.string() + ".part' '" + pidFile.string() +
                                    "'\nsleep 1\n");
  PointAt(1801, 1001);
  Launch({{"PATH", bin.string() + ":" + std::getenv("PATH")}});
  WaitForFirstFrame();
  TapKey(XK_F7);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(pidFile); }));
  const int explorer = std::stoi(ReadText(pidFile));
  std::filesystem::remove_all(bin);
  // Watched every millisecond through its last second: when it ends, and when it is gone.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  std::optional<Clock::time_point> ended;
  char state = ProcessState(explorer);
  for (; state != 0 && Clock::now() < limit; state = ProcessState(explorer)) {
    if (state == 'Z' && !ended) ended = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const Clock::time_point goneAt = Clock::now();
  const bool gone = state == 0;
  EXPECT_TRUE(gone) << "the explorer stayed a zombie of the resting launcher";
  EXPECT_EQ(Zombies(program_->Pid()), 0);
  if (gone && ended) {
    std::printf("explorer collected %.1f ms after it was first seen ended\n",
                std::chrono::duration<double, std::milli>(goneAt - *ended).count());
  } else if (gone) {
    std::printf("explorer collected before it was seen ended\n");
  }
}

TEST_F(ProgramsTest, F7OpensTheFolderInTheExplorerAsOneArgument) {
  const std::filesystem::path spaced = folder_ / "my media";
  std::filesystem::create_directories(spaced / "bin");
  const std::filesystem::path record = folder_ / "explorer.txt";
  WriteScript(spaced / "bin" / "xdg-open",
              "printf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n");
  launchFolder_ = spaced;  // the launcher starts in a folder whose name has a space
  PointAt(1801, 1001);
  Launch({{"PATH", (spaced / "bin").string() + ":" + std::getenv("PATH")}});
  WaitForFirstFrame();
  TapKey(XK_F7);
  ASSERT_TRUE(WaitUntil([&] { return Lines(record).size() == 2; }));
  EXPECT_EQ(Lines(record), (std::vector<std::string>{"1", spaced.string()}));
}

}  // namespace
}  // namespace e2e
