// The real program on a desktop of two monitors, the primary one on the right and lower than
// the other: the window covers the primary monitor from its corner in every size and where M
// drags it, the pointer is read from that corner, and the frames are those of one screen of
// the monitor's size.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "launcher_window.h"
#include "test_monitors.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

// The primary monitor's corner on the root window (kTwoMonitors).
constexpr int kLeft = 1280;
constexpr int kTop = 56;

class TwoMonitorsTest : public LauncherWindowTest {
 protected:
  void TearDown() override {
    LauncherWindowTest::TearDown();
    if (!sharedDisplay_.empty()) serverDisplay = sharedDisplay_;
    // The connections to the server go before the server does.
    program_.reset();
    driver_.reset();
    server_.reset();
  }

  // From here on the program and the test's own connection use a server of two monitors.
  void MoveToTwoMonitors() {
    const std::string log = (ArtifactFolder() / (TestName() + ".xvfb.log")).string();
    server_ = std::make_unique<XvfbServer>(log, std::vector<std::string>{}, kTwoMonitorScreen);
    ASSERT_FALSE(server_->DisplayName().empty()) << "Xvfb did not start";
    sharedDisplay_ = std::exchange(serverDisplay, server_->DisplayName());
    driver_ = std::make_unique<XDriver>(serverDisplay);
    ASSERT_NE(driver_->display(), nullptr);
    ASSERT_TRUE(SetMonitors(driver_->display(), kTwoMonitors)) << "no RandR 1.5";
  }

  // The pointer at (x, y) counted from the primary monitor's corner, where the program counts
  // it from and the expected marks read it.
  void PointOnPrimary(int x, int y) {
    driver_->MovePointer(kLeft + x, kTop + y);
    pointerX_ = x;
    pointerY_ = y;
  }

  // Polls until the window shows, pixel for pixel, what the window of one screen showed.
  bool WaitForShotOf(const Image& expected) {
    return WaitUntil([&] {
      const WindowGeometry window = driver_->FindWindow("GAME");
      if (!window.viewable) return false;
      lastShot_ = driver_->CaptureWindow(window);
      return lastShot_.width == expected.width && lastShot_.height == expected.height &&
             lastShot_.rgb == expected.rgb;
    });
  }

  std::unique_ptr<XvfbServer> server_;
  std::string sharedDisplay_;
};

struct SizeSwitch {
  unsigned long keysym;
  int width;
  int height;
  LogicalScreen screen;
};
constexpr SizeSwitch kF6{XK_F6, 1280, 960, k1280x960};
constexpr SizeSwitch kF8{XK_F8, 1920, 1080, kWholeDesktop};
constexpr SizeSwitch kF5{XK_F5, 1920, 1080, kHalfDesktop};

TEST_F(TwoMonitorsTest, TheWindowCoversThePrimaryMonitorInEverySizeWithOneScreensFrames) {
  std::filesystem::create_directory(folder_ / "albums");
  for (const char* name : {"notes.txt", "Song.ogg", "clip one.avi"}) {
    std::ofstream(folder_ / name) << "x";
  }
  // Switches the size with the window's corner at (left, top) of the root window; lastShot_
  // then holds the new size's frame.
  const auto switchTo = [&](const SizeSwitch& step, int left, int top) {
    SCOPED_TRACE(step.screen.width);
    {
      // Held until the new window shows a frame; it is reopened on every pass meanwhile.
      HeldKey key(*driver_, step.keysym);
      ASSERT_TRUE(WaitForWindow(step.width, step.height, left, top));
      ASSERT_TRUE(WaitForMarks(step.screen, pointerX_, pointerY_));
    }
    ASSERT_TRUE(WaitForWindow(step.width, step.height, left, top));
    ASSERT_TRUE(WaitForMarks(step.screen, pointerX_, pointerY_));
  };

  // The frames of each size on one screen of the primary monitor's size: the tests' usual
  // server, the pointer where it will be from the primary monitor's corner.
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  const Image oneScreenStart = lastShot_;
  switchTo(kF6, 0, 0);
  const Image oneScreenF6 = lastShot_;
  switchTo(kF8, 0, 0);
  const Image oneScreenF8 = lastShot_;
  {
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
  ASSERT_FALSE(HasFailure());

  MoveToTwoMonitors();
  PointOnPrimary(1801, 1001);
  Launch();
  ASSERT_TRUE(WaitForWindow(1920, 1080, kLeft, kTop));
  ASSERT_TRUE(WaitForShotOf(oneScreenStart)) << "the list differs from the one of one screen";
  switchTo(kF6, kLeft, kTop);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(WaitForShotOf(oneScreenF6)) << "F6 differs from the one of one screen";

  // M puts the window's corner at the pointer, counted from the primary monitor's corner:
  // left of it, on the other monitor, the position is negative and still lands there.
  PointOnPrimary(200, 100);
  {
    HeldKey m(*driver_, XK_m);
    for (const auto& [x, y] : {std::pair{200, 100}, std::pair{500, 60}, std::pair{-900, 300}}) {
      PointOnPrimary(x, y);
      EXPECT_TRUE(WaitUntil([&] {
        const WindowGeometry window = driver_->FindWindow("GAME");
        return window.x == kLeft + x && window.y == kTop + y && window.width == 1280 &&
               window.height == 960;
      })) << "window not at "
          << x << "," << y << " from the primary monitor's corner";
    }
  }

  PointOnPrimary(1801, 1001);
  switchTo(kF8, kLeft, kTop);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(WaitForShotOf(oneScreenF8)) << "F8 differs from the one of one screen";
  switchTo(kF5, kLeft, kTop);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(WaitForShotOf(oneScreenStart)) << "F5 differs from the start of one screen";
  HeldKey escape(*driver_, XK_Escape);
  ExpectExitStatus(0);
}

}  // namespace
}  // namespace e2e
