/*
 * Checks start-up against the scripted platform: each test sets up the scripted desktop, window
 * and file calls, runs StartUp, then checks the launcher record, the screen planes and the window
 * record it leaves. Held metadata calls and message-poll hooks let a test see the window answered
 * while a folder listing hangs, and hold Escape during that wait. Other cases cover a failed
 * window opening and working directories near and beyond the longest path start-up keeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/answered_task.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

using StartUpTest = LauncherTest;

TEST_F(StartUpTest, LogicalScreenIsHalfTheDesktopShrunkForOddSides) {
  struct Case {
    int desktopWidth, desktopHeight, width, height;
  };
  // The screen is the desktop halved, and an odd side ends one below its halved-down value:
  // 1365×767 gives 681×382, not 682×383. The window, at zoom 2, is 1362×764 and still fits the
  // desktop.
  const Case cases[] = {{1920, 1080, 960, 540}, {1366, 768, 683, 384}, {1365, 767, 681, 382}};
  for (const Case& c : cases) {
    // Reset before each case so every StartUp begins from a fresh scripted platform with only this
    // desktop size set.
    scripted::Reset();
    scripted::SetDesktopSize(c.desktopWidth, c.desktopHeight);
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(screenPlanes.width, c.width);
    EXPECT_EQ(screenPlanes.height, c.height);
    EXPECT_EQ(screenPlanes.zoom, 2);
    const scripted::DisplayWindowRecord& window = scripted::DisplayWindow();
    EXPECT_TRUE(window.open);
    EXPECT_EQ(window.title, "GAME");
    EXPECT_EQ(window.rect.right, 2 * c.width);
    EXPECT_EQ(window.rect.bottom, 2 * c.height);
    EXPECT_LE(window.rect.right, c.desktopWidth);
    EXPECT_EQ(launcherState.desktopWidth, c.desktopWidth);
    EXPECT_EQ(launcherState.desktopHeight, c.desktopHeight);
  }
}

TEST_F(StartUpTest, LeavesTheListOfTheStartDirectoryShownWithEntryOneSelected) {
  ASSERT_TRUE(StartUp());
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(launcherState.startDirectory, here);
  EXPECT_EQ(launcherState.currentFolder, here);
  EXPECT_EQ(launcherState.windowMode, 1);
  EXPECT_EQ(launcherState.listShown, 1);
  EXPECT_EQ(launcherState.pictureShown, 0);
  EXPECT_EQ(launcherState.thumbnailsPending, 0);
  EXPECT_EQ(launcherState.selectedEntry, 1);
  EXPECT_EQ(launcherState.firstThumbnail, 1);
  EXPECT_EQ(launcherState.listScroll, 0);
  EXPECT_EQ(launcherState.thumbnailCellWidth, 140);
  EXPECT_EQ(launcherState.thumbnailCellHeight, 140);
  EXPECT_EQ(textureLoader.overlayShown, 1);
  EXPECT_FLOAT_EQ(textureLoader.zoomStep, 4.0f);
  EXPECT_NE(textureLoader.pixels, nullptr);
  EXPECT_FALSE(scripted::DisplayWindow().cursorShown);
}

// A start folder that does not answer (here its asset folders' listings hang): the window
// opens first and is answered; once the folder answers, start-up goes on to the first frame a
// folder that answers at once gives. Escape during the wait ends start-up there.
TEST_F(StartUpTest, AStartFolderThatDoesNotAnswerGetsTheWindowFirst) {
  ASSERT_TRUE(StartUp());
  RunPass();
  // The frame from a start with nothing held is the reference that the delayed start below must
  // match byte for byte.
  const std::vector<std::uint8_t> answeredAtOnce = scripted::LastFrame().rgba;
  EXPECT_EQ(scripted::DisplayWindow().textureReloads, 0);

  scripted::Reset();
  scripted::HoldMetadataCalls("bmp_cross");
  bool windowWhileHeld = false;
  int answers = 0;
  // Runs on every message poll. It records only while a listing is held, and releases the listings
  // on the third such poll, so the window has been answered more than once before the folder is
  // read.
  scripted::OnMessagePoll([&] {
    if (scripted::HeldMetadataCalls() == 0) return;
    windowWhileHeld = scripted::DisplayWindow().open;
    if (++answers == 3) scripted::ReleaseMetadataCalls();
  });
  ASSERT_TRUE(StartUp());
  scripted::OnMessagePoll(nullptr);
  EXPECT_TRUE(windowWhileHeld);
  EXPECT_EQ(launcherState.quitRequested, 0);
  EXPECT_EQ(scripted::DisplayWindow().openCount, 1);
  // One texture reload shows that the picture was filled in after the window had already opened.
  EXPECT_EQ(scripted::DisplayWindow().textureReloads, 1) << "filled after the window opened";
  RunPass();
  EXPECT_TRUE(scripted::LastFrame().rgba == answeredAtOnce);

  scripted::Reset();
  scripted::HoldMetadataCalls("bmp_cross");
  scripted::OnMessagePoll([] {
    // Escape is held only while a listing hangs, so start-up ends during the wait and leaves the
    // hung read behind as a task.
    if (scripted::HeldMetadataCalls() > 0) scripted::HoldKeys({platform::kKeyEscape});
  });
  ASSERT_TRUE(StartUp());
  scripted::OnMessagePoll(nullptr);
  EXPECT_EQ(launcherState.quitRequested, 1);
  EXPECT_EQ(TasksLeftBehind(), 1) << "the folder's reads, left to the end of the process";
  scripted::ReleaseAllKeys();
  scripted::ReleaseMetadataCalls();
  // Waits up to 500 × 10 ms for the released read to finish before checking that no task is left.
  for (int i = 0; i < 500 && TasksLeftBehind() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(TasksLeftBehind(), 0);
}

TEST_F(StartUpTest, AFailedWindowLeavesTheCursorAndTheLoopRunsOnUntilEscape) {
  scripted::FailWindowOpenings(1);
  ASSERT_TRUE(StartUp());
  EXPECT_FALSE(scripted::DisplayWindow().open);
  EXPECT_TRUE(scripted::DisplayWindow().cursorShown);
  ASSERT_EQ(scripted::MessageBoxes().size(), 1u);
  EXPECT_EQ(scripted::MessageBoxes()[0].caption, "ERROR");
  scripted::HoldKeys({0x1B});
  RunMainLoop();
  // A single pass runs: Escape is already held when the loop starts. Since the window never
  // opened, no frame is presented.
  EXPECT_EQ(launcherState.frameCounter, 1);
  EXPECT_EQ(scripted::FrameCount(), 0);  // nothing to present into
}

TEST_F(StartUpTest, AWorkingDirectoryLongerThanAFolderPathHoldsIsRefused) {
  // Build a path of more than 2999 characters below the test folder, in steps the OS takes.
  if (platform::PathSeparator() == '\\') {
    GTEST_SKIP() << "a Windows working directory holds at most MAX_PATH characters";
  }
  std::filesystem::path deep = folder_;
  const std::string part(200, 'd');
  // Adds 200-character levels and moves into each one until the working directory exceeds 3000
  // characters.
  while (deep.string().size() <= 3000) {
    deep /= part;
    std::filesystem::create_directory(deep);
    std::filesystem::current_path(deep);
  }
  EXPECT_FALSE(StartUp());
  EXPECT_EQ(scripted::DisplayWindow().openCount, 0);

  // Just under the limit, the whole path is taken.
  std::filesystem::current_path(folder_);
  std::filesystem::path fits = folder_;
  while (fits.string().size() + 201 < 2999) fits /= part;
  fits /= std::string(2999 - fits.string().size() - 1, 'e');
  ASSERT_EQ(fits.string().size(), 2999u);
  std::filesystem::create_directories(fits);
  std::filesystem::current_path(fits);
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(launcherState.startDirectory, fits.string());
}

}  // namespace
