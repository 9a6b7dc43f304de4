// A frame goes to the window only when it is new, or when the window must be shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/frame_presentation.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

using namespace platform;

class PresentationTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::fclose(std::fopen(name, "w"));
    ASSERT_TRUE(StartUp());
    PointAt(300, 200);
  }

  // Presents counted over one pass with these keys held.
  int PresentsOfPass(std::initializer_list<int> keys = {}) {
    const int before = scripted::FrameCount();
    scripted::HoldKeys(keys);
    const bool presented = RunPass().presented;
    scripted::ReleaseAllKeys();
    const int presents = scripted::FrameCount() - before;
    EXPECT_EQ(presented, presents == 1);
    return presents;
  }

  // Presents over several passes in which nothing changes.
  int PresentsOfStillPasses(int passes = 4) {
    int presents = 0;
    for (int p = 0; p < passes; ++p) presents += PresentsOfPass();
    return presents;
  }
};

TEST_F(PresentationTest, StillPassesPresentOnceAndEachChangeOnceMore) {
  EXPECT_EQ(PresentsOfStillPasses(), 1) << "the start-up frame, then nothing";

  PointAt(320, 210);
  EXPECT_EQ(PresentsOfStillPasses(), 1) << "the crosshair moved";

  // Keys that act after the pass's present show on the next pass.
  EXPECT_EQ(PresentsOfPass({kKeyFullStop}) + PresentsOfStillPasses(), 1) << "the list scrolled";

  // T turns the grid on before the present, but the grid draws on the next pass.
  EXPECT_EQ(PresentsOfPass({kKeyT}) + PresentsOfStillPasses(), 1) << "list to grid";
  EXPECT_EQ(PresentsOfPass({kKeyT}) + PresentsOfStillPasses(), 1) << "grid back to list";

  // Key 0 hides the overlay after the pass's present: the next pass shows it gone.
  EXPECT_EQ(PresentsOfPass({kKey0}) + PresentsOfStillPasses(), 1) << "overlay hidden";
  // A digit that changes nothing on screen presents nothing.
  EXPECT_EQ(PresentsOfPass({kKey0 + 8}), 0);
}

TEST_F(PresentationTest, ANewOrExposedWindowGetsTheUnchangedFrameAgain) {
  PresentsOfStillPasses();
  const std::vector<std::uint8_t> shown = scripted::LastFrame().rgba;

  // F5 at start-up keeps the size and the picture but opens a new window after the present.
  EXPECT_EQ(PresentsOfPass({kKeyF5}), 0);
  EXPECT_EQ(scripted::DisplayWindow().openCount, 2);
  EXPECT_EQ(PresentsOfStillPasses(), 1) << "the new window's first frame";
  EXPECT_EQ(scripted::LastFrame().rgba, shown);

  struct Case {
    const char* what;
    WindowMessage message;
    int presents;
  };
  WindowMessage exposed;
  exposed.showAgain = true;
  WindowMessage deactivated;
  deactivated.activeState = 1;
  const Case cases[] = {{"exposed, mapped or focused again", exposed, 1},
                        {"a message that loses nothing", deactivated, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::QueueWindowMessage(c.message);
    EXPECT_EQ(PresentsOfPass(), 0) << "taken after this pass's present";
    EXPECT_EQ(PresentsOfStillPasses(), c.presents);
    EXPECT_EQ(scripted::LastFrame().rgba, shown);
  }

  // A size switch that changes the size presents the new window's frame at its size.
  EXPECT_EQ(PresentsOfPass({kKeyF6}) + PresentsOfStillPasses(), 1);
  EXPECT_EQ(scripted::LastFrame().width, 1280);
  EXPECT_EQ(scripted::LastFrame().zoom, 1);
}

// The lowest and highest rows where two frames of one size differ; empty when none does.
FrameRows RowsThatDiffer(const scripted::Frame& before, const scripted::Frame& after) {
  const std::size_t rowBytes = static_cast<std::size_t>(after.width) * 4;
  std::vector<int> differing;
  for (int y = 0; y < after.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
    if (!std::equal(before.rgba.begin() + at, before.rgba.begin() + at + rowBytes,
                    after.rgba.begin() + at)) {
      differing.push_back(y);
    }
  }
  if (differing.empty()) return {};
  return {differing.front(), differing.back() + 1};
}

TEST_F(PresentationTest, AChangedFrameNamesTheRowsFromItsLowestToItsHighestChange) {
  EXPECT_EQ(PresentsOfPass(), 1);
  const scripted::Frame first = scripted::LastFrame();
  EXPECT_EQ(first.changed.first, 0) << "a new window's first frame goes out whole";
  EXPECT_EQ(first.changed.end, first.height);

  // The crosshair moves: its old and its new rows, and what lies between them.
  PointAt(320, 260);
  ASSERT_EQ(PresentsOfPass(), 1);
  const scripted::Frame moved = scripted::LastFrame();
  const FrameRows expected = RowsThatDiffer(first, moved);
  EXPECT_LT(expected.first, expected.end);
  EXPECT_EQ(moved.changed.first, expected.first);
  EXPECT_EQ(moved.changed.end, expected.end);
  EXPECT_LT(moved.changed.end - moved.changed.first, moved.height / 2) << "not the whole frame";

  // A frame shown again goes out whole, though nothing in it changed.
  ShowFrameAgain();
  ASSERT_EQ(PresentsOfPass(), 1);
  EXPECT_EQ(scripted::LastFrame().changed.first, 0);
  EXPECT_EQ(scripted::LastFrame().changed.end, moved.height);
}

TEST_F(PresentationTest, TheLoopWaitsForTheNextRefreshUnlessItsPresentWaitedForTheDisplay) {
  struct Case {
    const char* what;
    bool presentWaits;
    int refreshWaits;
  };
  const Case cases[] = {
      {"a swap that waits for the display paces the pass that presented", true, 0},
      {"a put that returns at once is followed by the wait", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::SetPresentWaitsForRefresh(c.presentWaits);
    launcherState.quitRequested = 0;
    ShowFrameAgain();
    const int framesBefore = scripted::FrameCount();
    const int waitsBefore = scripted::RefreshWaits();
    // The first pass presents the frame; the close message comes in the second.
    const int passesBefore = launcherState.frameCounter;
    bool closed = false;
    scripted::OnMessagePoll([&] {
      if (closed || launcherState.frameCounter == passesBefore) return;
      WindowMessage close;
      close.closeRequested = true;
      scripted::QueueWindowMessage(close);
      closed = true;
    });
    RunMainLoop();
    scripted::OnMessagePoll(nullptr);
    EXPECT_EQ(scripted::FrameCount() - framesBefore, 1);
    EXPECT_EQ(scripted::RefreshWaits() - waitsBefore, c.refreshWaits);
  }
}

}  // namespace
