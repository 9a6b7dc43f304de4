// The launcher's window: start-up frame, endings, size switches and dragging.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "launcher_window.h"
#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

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

// A field of /proc/PID/io ("syscw: 12"), or -1.
long long ProcIoField(pid_t pid, const std::string& field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == field + ":") return value;
  }
  return -1;
}

// At rest the program sends the server nothing, not even a poll of the keys (every request is
// a write on the connection), and shows no frame; yet a tap of Escape shorter than a pass, made
// while a window of another program has the focus, still ends it.
TEST_F(LauncherWindowTest, AtRestSendsNothingAndATapOfEscapeUnfocusedEndsIt) {
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  ASSERT_FALSE(HasFatalFailure());
  Display* display = driver_->display();
  const Window other =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0);
  XMapRaised(display, other);
  XSync(display, False);
  std::this_thread::sleep_for(200ms);  // mapped and shown
  XSetInputFocus(display, other, RevertToParent, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(1s);  // the start-up's work done, the focus change taken

  const long long writesBefore = ProcIoField(program_->Pid(), "syscw");
  std::this_thread::sleep_for(1s);
  const long long writesAfter = ProcIoField(program_->Pid(), "syscw");
  ASSERT_GE(writesBefore, 0);
  EXPECT_EQ(writesAfter - writesBefore, 0) << "writes to the server (or anywhere) at rest";

  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  EXPECT_EQ(focus, other);
  driver_->SetKey(XK_Escape, true);
  driver_->SetKey(XK_Escape, false);
  ExpectExitStatus(0);
  XDestroyWindow(display, other);
  XSync(display, False);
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
