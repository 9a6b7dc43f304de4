// launcher_window.h — the fixture of every end-to-end test of the real program.
//
// The program is started in a temporary folder of its own on the tests' Xvfb (one server
// for the whole test binary, started by e2e_main.cpp), driven through XTest and checked on
// its window's pixels. Every wait polls for the state it needs with a generous limit; every
// key is held until the program has acted on it and then released. A failing test leaves
// its screenshot, a diff and the program's log beside the test log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_frames.h"
#include "expected_marks.h"
#include "x_driver.h"

namespace e2e {

extern std::string serverDisplay;  // set by main once the server is up

inline constexpr LogicalScreen kHalfDesktop{960, 540, 2};
inline constexpr LogicalScreen k1280x960{1280, 960, 1};
inline constexpr LogicalScreen kWholeDesktop{1920, 1080, 1};

// Where failing tests leave their evidence (TUNDRALUX_E2E_ARTIFACTS, else the working folder).
std::filesystem::path ArtifactFolder();
// The running test's name, fit for a file name.
std::string TestName();

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the launcher (the given binary, else the Linux build) with the environment changed
  // as given.
  void Launch(std::map<std::string, std::string> set = {}, std::vector<std::string> unset = {});
  // Polls until the window "GAME" is shown at this size at the origin (on the root window, or
  // at the corner given: a primary monitor's).
  bool WaitForWindow(int width, int height, int left = 0, int top = 0);
  // Polls until the window shows the title and the crosshair of the pointer at (x, y) at their
  // exact logical pixels.
  bool WaitForMarks(const LogicalScreen& screen, int pointerX, int pointerY);
  // Polls until the window shows exactly this frame (logical size, top row first).
  bool WaitForFrame(const LogicalScreen& screen, const Image& expected);
  void PointAt(int x, int y);
  // Puts the pointer on logical pixel (x, y) of the window at its origin.
  void PointAtLogical(const LogicalScreen& screen, int x, int y);
  // Presses and releases the right button as a hand does: longer than a pass, so that the
  // polling program sees it, shorter than the 350–480 ms pause after a click, so that it
  // acts once.
  void RightClick();
  // The same for a key whose action pauses at least 180 ms (T, P, F7 ...).
  void TapKey(unsigned long keysym);
  // Waits until the program runs passes again (after a pause): the pointer is moved by one
  // logical pixel and the crosshair must follow it.
  bool WaitForNextPass(const LogicalScreen& screen);
  // A frame has been shown at the start-up size.
  void WaitForFirstFrame();
  void ExpectExitStatus(int status);
  // Starts the build's own program (TUNDRALUX_BINARY) in the folder, keeps its first frame and
  // ends it with Escape, status 0: the frame another build of the program must show there.
  // The caller checks HasFailure() before using it.
  Image FirstFrameOfTheBuild();
  void SaveEvidence();
  // Polls the window's image until mismatchesOf finds nothing wrong in it; the last image and
  // its mismatches are kept as evidence.
  bool WaitForShot(const LogicalScreen& screen,
                   const std::function<std::vector<MarkPixel>(const Image&)>& mismatchesOf,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Polls until the window shows every one of the marks (none to show is never shown).
  bool WaitToShow(const LogicalScreen& screen, const std::vector<MarkPixel>& marks,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));

  std::unique_ptr<XDriver> driver_;
  std::unique_ptr<ChildProcess> program_;
  std::filesystem::path folder_;
  std::filesystem::path cacheHome_;     // XDG_CACHE_HOME of the program, unless set otherwise
  std::filesystem::path launchFolder_;  // where the program starts, when not folder_ itself
  std::vector<std::string> command_;    // the program and its arguments; empty: the Linux build
  std::filesystem::path logPath_;
  int pointerX_ = 1801;
  int pointerY_ = 1001;
  Image lastShot_;
  LogicalScreen lastScreen_;
  std::vector<MarkPixel> lastMismatches_;
};

}  // namespace e2e
