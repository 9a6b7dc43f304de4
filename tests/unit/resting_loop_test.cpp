// The loop at rest: after a pass that met nothing new it sleeps instead of passing again, and
// that is invisible, because such a pass changes no record and no pixel. It wakes for a key, a
// tap, a pointer move, a window message, a task's end or a deadline, and then runs the passes
// that show what came. A tap that came and went between two passes fires its binding once.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "grid_window_fixture.h"
#include "launcher/main_loop.h"
#include "picture_files.h"
#include "pictures/decode_ahead.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Everything a pass may change, but the count of passes itself.
struct Records {
  std::vector<std::uint8_t> state;  // the launcher's record's bytes
  float zoomStep = 0;
  int panGain = 0;
  int overlayShown = 0;
  int decodeCount = 0;
  int entries = 0;
  std::vector<int> pauses;
  int frames = 0;
  Planes planes;
  std::vector<std::uint8_t> lastFrame;

  static Records Now() {
    LauncherState copy = launcherState;
    copy.frameCounter = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&copy);
    return {{bytes, bytes + sizeof copy}, textureLoader.zoomStep,    textureLoader.panGain,
            textureLoader.overlayShown,   textureLoader.decodeCount, entryTable.count,
            scripted::Pauses(),           scripted::FrameCount(),    PlanesNow(),
            scripted::LastFrame().rgba};
  }
  bool operator==(const Records&) const = default;
};

class RestingLoopTest : public GridWindowTest {
 public:
  using LauncherTest::PointAt;

 protected:
  void SetUp() override {
    GridWindowTest::SetUp();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
      WriteBmp(
          folder_ / name,
          MakePicture(
              64, 48,
              [](int x, int y) {
                return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 90};
              }),
          24, false);
    }
    BrowseFolder(folder_);
    ListLikeTheLauncher();
    ShowListView();
    textureLoader.overlayShown = 1;
    textureLoader.zoomStep = 2.0f;
    PointAt(500, 300);
  }

  // Passes until one meets nothing new (at most ten); false when none did.
  static bool PassUntilQuiet() {
    for (int i = 0; i < 10; ++i) {
      if (RunPass().quiet) return true;
    }
    return false;
  }

 public:
  // The tables' cases bring the views up.
  void ShowGridPage() {
    PassHolding({kKeyT});
    ASSERT_TRUE(PassUntilQuiet());
  }

  void ShowViewer() {
    ShowGridPage();
    ASSERT_TRUE(PointAtCell(EntryNumber("b.bmp")));
    PassHolding({kKeyRightButton});
    ASSERT_EQ(launcherState.pictureShown, 1);
    PointAt(300, 200);
    ASSERT_TRUE(PassUntilQuiet());
  }

 protected:
  // Runs the loop: at its first rest, act; at the next, the script ends it. Returns the passes
  // run after the first rest, until the second.
  static int PassesAfterARest(const std::function<void()>& act) {
    std::vector<int> passesAt;
    scripted::OnRest([&] {
      passesAt.push_back(launcherState.frameCounter);
      if (passesAt.size() == 1) {
        act();
      } else {
        WindowMessage close;
        close.closeRequested = true;
        scripted::QueueWindowMessage(close);
      }
    });
    RunMainLoop();
    scripted::OnRest(nullptr);
    launcherState.quitRequested = 0;
    return passesAt.size() == 2 ? passesAt[1] - passesAt[0] : -1;
  }
};

// In each view, once a pass met nothing new, the next one changes nothing either: skipping it
// is invisible. (Only the count of passes, which nothing reads, would have grown.)
TEST_F(RestingLoopTest, AQuietPassChangesNoRecordAndNoPixelInEveryView) {
  struct Case {
    const char* view;
    std::function<void(RestingLoopTest&)> show;
  };
  const Case cases[] = {
      {"list", [](RestingLoopTest&) {}},
      {"grid", [](RestingLoopTest& test) { test.ShowGridPage(); }},
      {"viewer", [](RestingLoopTest& test) { test.ShowViewer(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    ShowListView();
    c.show(*this);
    ASSERT_FALSE(HasFatalFailure());
    PointAt(930, 20);  // on no picture's cell: nothing is due
    ASSERT_TRUE(PassUntilQuiet());
    const Records before = Records::Now();
    const PassOutcome pass = RunPass();
    EXPECT_TRUE(pass.quiet);
    EXPECT_FALSE(pass.presented);
    EXPECT_TRUE(Records::Now() == before);
    EXPECT_EQ(NextPassDue(), Clock::time_point::max());
  }
}

// A rested loop passes again only for something new, and then as often as it takes to show it:
// until a pass meets nothing new, and rests again.
TEST_F(RestingLoopTest, ARestedLoopWakesOnlyForNewsAndShowsIt) {
  struct Case {
    const char* news;
    std::function<void(RestingLoopTest&)> act;
    int passes;  // after the news, until the next rest
    std::function<void()> check;
  };
  const Case cases[] = {
      // The crosshair is drawn at the new place; the next pass shows nothing new.
      {"a pointer move", [](RestingLoopTest& test) { test.PointAt(200, 100); }, 2,
       [] { EXPECT_EQ(PixelAt(200, 100), 0xFFFFFFu); }},
      // Held through one pass, released as its messages are taken.
      {"a key held",
       [](RestingLoopTest&) {
         scripted::HoldKeys({kKey0 + 8});
         scripted::OnMessagePoll([] {
           scripted::ReleaseAllKeys();
           scripted::OnMessagePoll(nullptr);
         });
       },
       2, [] { EXPECT_EQ(textureLoader.panGain, 3); }},
      {"a tap", [](RestingLoopTest&) { scripted::TapKey(kKey0 + 7); }, 2,
       [] { EXPECT_EQ(textureLoader.panGain, 0); }},
      // Taken, then shown: the frame is handed over whole again.
      {"a window message",
       [](RestingLoopTest&) {
         WindowMessage again;
         again.showAgain = true;
         scripted::QueueWindowMessage(again);
       },
       3, [] { EXPECT_EQ(scripted::LastFrame().changed.end, screenPlanes.height); }},
      // Nothing to show: one pass that finds it so.
      {"a task's end", [](RestingLoopTest&) { std::thread(WakeMainLoop).join(); }, 1, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.news);
    ASSERT_TRUE(PassUntilQuiet());
    EXPECT_EQ(PassesAfterARest([&] { c.act(*this); }), c.passes);
    c.check();
  }
}

// A rest with nothing to wait for sleeps until a pointer resting on a picture's cell has rested
// long enough for its decode ahead; the pass then starts it, and its end wakes the loop.
TEST_F(RestingLoopTest, ARestOnACellEndsWhenItsDecodeAheadIsDueAndAgainWhenItEnds) {
  ShowGridPage();
  ASSERT_TRUE(PointAtCell(EntryNumber("c.bmp")));
  ASSERT_TRUE(PassUntilQuiet());
  const Clock::time_point due = NextPassDue();
  ASSERT_NE(due, Clock::time_point::max());
  EXPECT_LE(due, Clock::now() + kRestBeforeDecode);
  const int decodes = textureLoader.decodeCount;
  scripted::OnRest([] {
    // The first rest sleeps until the deadline; once the decode runs nothing is due: the rest
    // waits for its end, then the script ends the loop.
    if (scripted::Rests().back() != Clock::time_point::max()) {
      std::this_thread::sleep_until(scripted::Rests().back());
      // A decode that never starts fails the test below instead of resting forever.
      if (scripted::Rests().size() > 1000) {
        WindowMessage close;
        close.closeRequested = true;
        scripted::QueueWindowMessage(close);
      }
      return;
    }
    for (int i = 0; i < 400 && !DecodeAheadEnded(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (scripted::Rests().size() > 3) {
      WindowMessage close;
      close.closeRequested = true;
      scripted::QueueWindowMessage(close);
    }
  });
  RunMainLoop();
  scripted::OnRest(nullptr);
  ASSERT_GE(scripted::Rests().size(), 2u);
  EXPECT_EQ(scripted::Rests()[0], due);
  // Then a rest with nothing due, which the decode's end wakes. (Under Wine's coarser timers a
  // pass may first find the deadline not quite passed and rest once more until it.)
  const auto& rests = scripted::Rests();
  EXPECT_NE(std::find(rests.begin() + 1, rests.end(), Clock::time_point::max()), rests.end());
  EXPECT_TRUE(DecodeAheadEnded());
  EXPECT_EQ(textureLoader.decodeCount, decodes);  // decoded ahead only: nothing was opened
}

// A key pressed and released between two passes counts as held for the next pass, once: its
// binding fires once, with the pause it always has, and every step of that pass that reads it
// sees it.
TEST_F(RestingLoopTest, ATapBetweenTwoPassesFiresItsBindingOnce) {
  struct Case {
    const char* key;
    int tapped;
    std::initializer_list<int> held;
    std::vector<int> pauses;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"T", kKeyT, {}, {180}, [] { EXPECT_TRUE(GridShown()); }},
      {"full stop", kKeyFullStop, {}, {30}, [] { EXPECT_EQ(launcherState.listScroll, 1); }},
      // Both steps of full stop read the tap: +1, then +24 lowered to the last entry.
      {"full stop with Shift held",
       kKeyFullStop,
       {kKeyShift},
       {30, 30},
       [] { EXPECT_EQ(launcherState.listScroll, entryTable.count - 1); }},
      {"Escape", kKeyEscape, {}, {}, [] { EXPECT_EQ(launcherState.quitRequested, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ShowListView();
    launcherState.listScroll = 0;
    launcherState.quitRequested = 0;
    ASSERT_TRUE(PassUntilQuiet());
    scripted::ClearPauses();
    scripted::HoldKeys(c.held);
    scripted::TapKey(c.tapped);
    RunPass();
    RunPass();
    RunPass();
    EXPECT_EQ(scripted::Pauses(), c.pauses);
    c.check();
    scripted::ReleaseAllKeys();
  }
}

}  // namespace
