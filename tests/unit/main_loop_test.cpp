/*
 * Tests the launcher's main loop by scripting held keys, window messages and cursor positions
 * through the scripted platform, then running one pass or the whole loop and checking launcher
 * state, screen planes, window geometry and the pauses the loop asked for. The fixture starts the
 * launcher once per test and clears the pauses recorded during start-up, so each test's Pauses()
 * holds only the pauses its own passes made. Most tests drive one pass with PassHolding or
 * RunPass; a few run RunMainLoop to its end. The last test runs the whole launcher from a working
 * directory deeper than it accepts and checks the exit status and message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/cursor.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/overlay.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

using namespace platform;

// Every test here begins from a completed StartUp, so the planes, window and state already hold
// their start-up values.
class MainLoopTest : public LauncherTest {
 protected:
  // StartUp must succeed before any test body runs; the pauses are cleared after it so that
  // start-up's own pauses never show up in a test's expectations.
  void SetUp() override {
    LauncherTest::SetUp();
    ASSERT_TRUE(StartUp());
    scripted::ClearPauses();
  }

  // With neither the list nor a picture shown, the launcher is in its thumbnail grid, which the
  // size-switch test needs to see the grid scheduled for redrawing.
  void ShowGrid() {
    launcherState.listShown = 0;
    launcherState.pictureShown = 0;
  }

  const std::vector<int>& Pauses() { return scripted::Pauses(); }
};

TEST_F(MainLoopTest, EscapeFinishesThePassThenTheLoopAndTheExitStepsEnd) {
  // Set beforehand so that its return to 0 proves the steps that follow Escape in the same pass
  // still ran.
  launcherState.relistPending = 1;
  // Comma is held with Escape so that its 30 pause shows the rest of the key handling still ran
  // after Escape.
  scripted::HoldKeys({kKeyEscape, kKeyComma});
  RunMainLoop();
  EXPECT_EQ(launcherState.quitRequested, 1);
  EXPECT_EQ(launcherState.frameCounter, 1);   // one pass only
  EXPECT_EQ(launcherState.relistPending, 0);  // steps after Escape still ran
  EXPECT_EQ(Pauses(), std::vector<int>{30});  // and so did the comma's pause
  EXPECT_EQ(scripted::FrameCount(), 1);
  // The exit steps release the planes, which leaves both plane pointers null.
  RunExitSteps();
  EXPECT_EQ(screenPlanes.drawPlane, nullptr);
  EXPECT_EQ(screenPlanes.pickPlane, nullptr);
}

TEST_F(MainLoopTest, TheCloseMessageEndsTheLoopAfterItsPass) {
  WindowMessage close;
  close.closeRequested = true;
  // The close message is queued ahead of the activation, so the activation's effect on
  // windowActive shows that messages after the close were still taken in the same pass.
  scripted::QueueWindowMessage(close);
  WindowMessage activated;
  activated.activeState = 1;
  scripted::QueueWindowMessage(activated);
  RunMainLoop();
  EXPECT_EQ(launcherState.frameCounter, 1);
  EXPECT_EQ(launcherState.windowActive, 1);     // every pending message was taken
  EXPECT_TRUE(scripted::DisplayWindow().open);  // the window stays
}

TEST_F(MainLoopTest, SizeKeysSwitchSizeZoomCellsAndZoomStepAndReopenTheWindow) {
  struct Case {
    int key, mode, width, height, zoom, cell;
    float zoomStep;
  };
  // The desktop size is set here so the F8 case takes exactly these numbers, and F5's half-size
  // window at zoom 2 fills it: 683 × 2 = 1366 and 384 × 2 = 768.
  scripted::SetDesktopSize(1366, 768);
  const Case cases[] = {
      {kKeyF6, 0, 1280, 960, 1, 200, 2.0f},
      {kKeyF8, 2, 1366, 768, 1, 200, 2.0f},
      {kKeyF5, 1, 683, 384, 2, 140, 3.0f},
  };
  // Counted from the start so that each case must open the window exactly once more.
  int openings = scripted::DisplayWindow().openCount;
  for (const Case& c : cases) {
    // Non-zero values before each switch, so their reset to 0 is observable.
    launcherState.panX = 5;
    launcherState.windowY = 7;
    // F6 comes first so that every case switches away from the mode it starts in.
    PassHolding({c.key});
    EXPECT_EQ(launcherState.windowMode, c.mode);
    EXPECT_EQ(screenPlanes.width, c.width);
    EXPECT_EQ(screenPlanes.height, c.height);
    EXPECT_EQ(screenPlanes.zoom, c.zoom);
    EXPECT_EQ(launcherState.thumbnailCellWidth, c.cell);
    EXPECT_EQ(launcherState.thumbnailCellHeight, c.cell);
    EXPECT_FLOAT_EQ(textureLoader.zoomStep, c.zoomStep);
    EXPECT_EQ(launcherState.panX, 0);
    EXPECT_EQ(launcherState.windowY, 0);
    EXPECT_EQ(launcherState.desktopWidth, 1366);
    EXPECT_EQ(scripted::DisplayWindow().openCount, ++openings);
    EXPECT_EQ(scripted::DisplayWindow().rect.right, c.width * c.zoom);
    EXPECT_EQ(scripted::DisplayWindow().rect.bottom, c.height * c.zoom);
  }
  EXPECT_TRUE(Pauses().empty());                  // no pause after a size switch
  EXPECT_EQ(launcherState.thumbnailsPending, 0);  // the list stays the list

  ShowGrid();
  PassHolding({kKeyF6});
  EXPECT_EQ(launcherState.thumbnailsPending, 1);  // the grid redraws into the new planes
}

TEST_F(MainLoopTest, CommaAndFullStopScrollAndShiftMovesByTwentyFourMore) {
  struct Case {
    int count, scrollBefore;
    std::initializer_list<int> keys;
    int scrollAfter;
  };
  // Worked example for the shift cases: count 10 from 0 gives 0 + 1 + 24 = 25, lowered to 9; count
  // 2999 from 2990 gives 3015, lowered to 2998; count 10 from 30 gives 30 − 1 − 24 = 5.
  const Case cases[] = {
      {10, 0, {kKeyFullStop}, 1},
      {10, 0, {kKeyFullStop, kKeyShift}, 9},  // +1, then +24 lowered to count − 1
      {10, 5, {kKeyComma}, 4},
      {10, 0, {kKeyComma}, 0},
      {10, 30, {kKeyComma, kKeyShift}, 5},  // −1 and −24 in one pass
      {10, 20, {kKeyComma, kKeyShift}, 0},
      {10, 2999, {kKeyFullStop}, 2999},      // full stop alone stops at 2999
      {0, 0, {kKeyFullStop, kKeyShift}, 0},  // an empty folder never goes below 0
      {2999, 2990, {kKeyFullStop, kKeyShift}, 2998},
  };
  for (const Case& c : cases) {
    entryTable.count = c.count;
    launcherState.listScroll = c.scrollBefore;
    // Cleared per case so the expected pauses are exactly one 30 per held key.
    scripted::ClearPauses();
    scripted::HoldKeys(c.keys);
    RunPass();
    EXPECT_EQ(launcherState.listScroll, c.scrollAfter)
        << "count " << c.count << " from " << c.scrollBefore;
    EXPECT_EQ(Pauses(), std::vector<int>(c.keys.size(), 30));
  }
}

TEST_F(MainLoopTest, DigitsSetZoomStepAndPanGainWithoutPause) {
  // Digits 1 to 6 choose the zoom step; 7 to 9 choose the pan gain below.
  const std::pair<int, float> zoomSteps[] = {{1, 1.0f}, {2, 2.0f}, {3, 3.0f},
                                             {4, 4.0f}, {5, 0.5f}, {6, 0.25f}};
  for (const auto& [digit, zoomStep] : zoomSteps) {
    PassHolding({kKey0 + digit});
    EXPECT_FLOAT_EQ(textureLoader.zoomStep, zoomStep) << digit;
  }
  const std::pair<int, int> gains[] = {{8, 3}, {9, 9}, {7, 0}};
  for (const auto& [digit, gain] : gains) {
    PassHolding({kKey0 + digit});
    EXPECT_EQ(textureLoader.panGain, gain) << digit;
  }
  EXPECT_TRUE(Pauses().empty());

  // Zero toggles the overlay, so two presses turn it off and back on; only the first press is
  // checked for its 450 pause.
  PassHolding({kKey0});
  EXPECT_EQ(textureLoader.overlayShown, 0);
  EXPECT_EQ(Pauses(), std::vector<int>{450});
  PassHolding({kKey0});
  EXPECT_EQ(textureLoader.overlayShown, 1);
}

TEST_F(MainLoopTest, NPutsTheOverlaysTopLeftCornerAtTheCursor) {
  PointAt(100, 200);
  PassHolding({kKeyN});
  EXPECT_EQ(launcherState.panX, 100);
  // The cases in the clamp test put the top logical row at 539, so 540 is the plane height; panY
  // is the cursor's y minus it.
  EXPECT_EQ(launcherState.panY, 200 - 540);
}

TEST_F(MainLoopTest, MDragsOnlyThe1280WideWindowAndTheNoticeLineRises) {
  scripted::SetCursor(400, 300);
  PassHolding({kKeyM});
  // In the start-up mode the window is 960 wide, and M leaves its position and windowY as they
  // were.
  EXPECT_EQ(scripted::DisplayWindow().rect.left, 0);  // 960 wide: nothing moves
  EXPECT_EQ(launcherState.windowY, 0);

  // F6 switches to the 1280 × 960 window, the one size M moves.
  PassHolding({kKeyF6});
  scripted::SetCursor(400, 300);
  PassHolding({kKeyM});
  const ScreenRect moved = scripted::DisplayWindow().rect;
  EXPECT_EQ(moved.left, 400);
  EXPECT_EQ(moved.top, 300);
  EXPECT_EQ(moved.right - moved.left, 1280);
  EXPECT_EQ(moved.bottom - moved.top, 960);
  EXPECT_EQ(launcherState.windowX, 400);
  EXPECT_EQ(launcherState.windowY, 300);

  // The window hangs 180 pixels below a 1080-high desktop: the notice rises to 14 + 180.
  EXPECT_EQ(NoticeLineY(), 194);
  // The notice is drawn during a pass, so one pass must run before the pixel is read.
  RunPass();
  EXPECT_EQ(PixelAt(12, 193), 0xFFFF00u);  // top row of the notice's first capital
}

TEST_F(MainLoopTest, CursorOutsideTheWindowIsClampedToTheEdges) {
  struct Case {
    int x, y, logicalX, logicalY;
  };
  // Every case fits logical x = screen x / 2 and logical y = (1080 − screen y) / 2, clamped to
  // 0–959 and 0–539: for instance 500 gives 580 / 2 = 290, and 0 gives 540, lowered to 539.
  const Case cases[] = {
      {-50, 500, 0, 290},     // left of the window
      {5000, 500, 959, 290},  // right of it
      {100, 2000, 50, 0},     // below it
      {100, -10, 50, 539},    // above it
      {1919, 0, 959, 539},    // the last pixel
      {0, 1079, 0, 0},        // the lower-left pixel
  };
  for (const Case& c : cases) {
    scripted::SetCursor(c.x, c.y);
    EXPECT_EQ(CursorLogicalX(), c.logicalX) << c.x;
    EXPECT_EQ(CursorLogicalY(), c.logicalY) << c.y;
  }
}

TEST_F(MainLoopTest, MiddleButtonAndTToggleListAndGridWithoutListing) {
  launcherState.selectedEntry = 3;
  launcherState.panX = 9;
  PassHolding({kKeyT});
  EXPECT_EQ(launcherState.listShown, 0);
  EXPECT_EQ(launcherState.thumbnailsPending, 1);  // drawn at the start of the next pass
  // The grid opens on the entry that was selected in the list, and panX is reset to 0.
  EXPECT_EQ(launcherState.firstThumbnail, 3);
  EXPECT_EQ(launcherState.panX, 0);
  PassHolding({kKeyMiddleButton});
  EXPECT_EQ(launcherState.listShown, 1);
  EXPECT_EQ(Pauses(), (std::vector<int>{180, 180}));
}

TEST_F(MainLoopTest, RightClicksOnTheOverlayButtonsAndTheBackground) {
  const int top = screenPlanes.height;
  // Without this pass the pick plane holds no buttons and the click would find nothing.
  RunPass();  // stamps the buttons
  launcherState.selectedEntry = 2;

  PointAt(262, top - 15);  // "CENTER" is at 402; this is "THUMBNAILS"
  PassHolding({kKeyRightButton});
  EXPECT_EQ(launcherState.listShown, 0);
  EXPECT_EQ(launcherState.firstThumbnail, 2);
  EXPECT_EQ(Pauses(), std::vector<int>{480});

  // In the grid, a click on the background outside the top 30 rows goes back to the list.
  scripted::ClearPauses();
  // The cleared screen leaves only background under the cursor for the next click.
  ClearScreen();
  PointAt(500, 100);
  PassHolding({kKeyRightButton});
  EXPECT_EQ(launcherState.listShown, 1);
  EXPECT_EQ(Pauses(), std::vector<int>{480});

  // "CENTER" moves overlay and list by a third of the width and down a fifth of the height.
  RunPass();
  scripted::ClearPauses();
  PointAt(403, top - 15);
  PassHolding({kKeyRightButton});
  // With the 960 × 540 planes this is 320 right and 108 down.
  EXPECT_EQ(launcherState.panX, 960 / 3);
  EXPECT_EQ(launcherState.panY, -(540 / 5));
  EXPECT_EQ(Pauses(), std::vector<int>{480});
}

TEST_F(MainLoopTest, AnyRightClickInTheViewerReturnsToTheGrid) {
  launcherState.listShown = 0;
  // Both flags set this way put the launcher in the picture viewer.
  launcherState.pictureShown = 1;
  PointAt(10, 10);
  PassHolding({kKeyRightButton});
  EXPECT_EQ(launcherState.pictureShown, 0);
  EXPECT_EQ(launcherState.listShown, 0);
  EXPECT_EQ(launcherState.thumbnailsPending, 1);
  EXPECT_EQ(Pauses(), std::vector<int>{480});
}

TEST_F(MainLoopTest, TheOverlayIsRedrawnEveryPassAndNeverSaved) {
  PointAt(300, 300);
  RunPass();
  // Kept to compare with the second frame, which must differ because the crosshair moved.
  const std::vector<std::uint8_t> first = scripted::LastFrame().rgba;
  // 305 is five pixels right of the cursor, on the crosshair's horizontal arm.
  EXPECT_EQ(PixelAt(305, 300), 0xFFFFFFu);  // crosshair arm
  PointAt(600, 100);
  RunPass();
  EXPECT_EQ(PixelAt(305, 300), 0u);  // the old crosshair did not accumulate
  EXPECT_EQ(PixelAt(605, 100), 0xFFFFFFu);
  EXPECT_NE(first, scripted::LastFrame().rgba);
}

TEST_F(MainLoopTest, F7OpensTheExplorerAndPauses) {
  PassHolding({kKeyF7});
  EXPECT_EQ(Pauses(), std::vector<int>{450});
}

TEST(RunLauncher, ATooLongWorkingDirectoryEndsWithStatusOneAndAMessage) {
  // Covered through StartUp's refusal; here only the status and the message line.
  if (platform::PathSeparator() == '\\') {
    GTEST_SKIP() << "a Windows working directory holds at most MAX_PATH characters";
  }
  // Capturing starts before anything that may write the message, and the captured text is read
  // only after the launcher has returned.
  testing::internal::CaptureStderr();
  // This test has no fixture, so the scripted platform and the launcher state are reset by hand.
  scripted::Reset();
  ResetLauncherState();
  const auto previous = std::filesystem::current_path();
  std::filesystem::path deep = std::filesystem::temp_directory_path() / "tundralux-deep";
  std::filesystem::create_directories(deep);
  const std::string part(250, 'x');
  std::filesystem::path walk = deep;
  // Each step adds a separator and 250 characters, so the loop ends at the first path longer than
  // 3000 characters.
  while (walk.string().size() <= 3000) {
    walk /= part;
    std::filesystem::create_directory(walk);
  }
  std::filesystem::current_path(walk);
  const int status = RunLauncher({});
  // The previous directory is restored before the removal, so the nested directories are not in
  // use when they are deleted and the following tests run from where they started.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(deep);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("2999"), std::string::npos) << message;
}

}  // namespace
