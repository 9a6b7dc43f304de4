// The launcher as a quiet desktop program: the frame comes back when the window was covered
// or unmapped, the loop idles at the display's pace and still sees a short tap, and every
// binding stays within reach whatever the keyboard layout, changed while it runs included.
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/main_loop.h"
#include "launcher_window.h"
#include "pictures/texture_loader.h"
#include "platform/scripted/scripted.h"
#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class DesktopTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    LauncherWindowTest::SetUp();
    for (int i = 0; i < 40; ++i) std::ofstream(folder_ / ("note-" + std::to_string(i) + ".txt"));
  }

  Image Expected(const std::function<void()>& arrange = {}) {
    return ExpectedFrame(folder_, pointerX_, pointerY_, arrange);
  }

  // The key at this place of the keyboard (its XKB name), whatever symbol the layout gives it.
  KeyCode KeyNamed(const char* name) {
    Display* display = driver_->display();
    XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd);
    KeyCode found = 0;
    if (xkb != nullptr && XkbGetNames(display, XkbKeyNamesMask, xkb) == Success) {
      for (int code = xkb->min_key_code; code <= xkb->max_key_code && found == 0; ++code) {
        if (std::strncmp(xkb->names->keys[code].name, name, XkbKeyNameLength) == 0) {
          found = static_cast<KeyCode>(code);
        }
      }
    }
    if (xkb != nullptr) XkbFreeKeyboard(xkb, 0, True);
    return found;
  }

  // Presses the key at this place for the given time, then releases it.
  void TapKeyAt(const char* name, std::chrono::milliseconds held = 100ms) {
    const KeyCode code = KeyNamed(name);
    ASSERT_NE(code, 0) << name;
    XTestFakeKeyEvent(driver_->display(), code, True, CurrentTime);
    XSync(driver_->display(), False);
    std::this_thread::sleep_for(held);
    XTestFakeKeyEvent(driver_->display(), code, False, CurrentTime);
    XSync(driver_->display(), False);
  }
};

// The keyboard layout of the tests' server, set back to US whatever the test did.
class Layout {
 public:
  explicit Layout(const std::string& name) { Set(name); }
  ~Layout() { Set("us"); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  static bool Set(const std::string& name) {
    const std::string command = "setxkbmap -display " + serverDisplay + " " + name;
    return std::system(command.c_str()) == 0;
  }
};

TEST_F(DesktopTest, ACoveredOrUnmappedWindowShowsItsFrameAgainWithThePointerStill) {
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  Display* display = driver_->display();
  const Window window = driver_->FindWindow("GAME").window;

  // Another window over the whole launcher, then gone: what was under it must come back,
  // though nothing in the launcher changed.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1920, 1080, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  ASSERT_TRUE(WaitUntil([&] {
    const Image screen = Capture(display, DefaultRootWindow(display), 1920, 1080);
    return screen.width > 0 && screen.At(24, 1080 - 24) == 0xFFFFFFu &&
           screen.At(1000, 600) == 0xFFFFFFu;
  })) << "the cover never showed";
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_TRUE(WaitForMarks(kHalfDesktop, pointerX_, pointerY_)) << "after uncovering";
  EXPECT_TRUE(WaitForFrame(kHalfDesktop, Expected())) << "after uncovering";

  XUnmapWindow(display, window);
  XSync(display, False);
  ASSERT_TRUE(WaitUntil([&] { return !driver_->FindWindow("GAME").viewable; }));
  XMapWindow(display, window);
  XSync(display, False);
  EXPECT_TRUE(WaitForFrame(kHalfDesktop, Expected())) << "after mapping again";
}

// Passes are counted by the program's sleeps: a pass that shows nothing new ends in one wait
// for the next refresh (60 Hz: Xvfb reports no rate). Counted over seconds, not timed. With
// nothing moving the loop rests and does not sleep that way at all; while a binding's key is
// held it passes at the refresh rate.
TEST_F(DesktopTest, LoopRestsWhileNothingMovesAndPassesOncePerRefreshWhileAKeyIsHeld) {
  const std::filesystem::path trace =
      folder_.parent_path() / (folder_.filename().string() + ".trace");
  command_ = {
      "/usr/bin/strace", "-f", "-qq", "-e", "trace=nanosleep,clock_nanosleep", "-o", trace.string(),
      TUNDRALUX_BINARY};
  PointAt(1801, 1001);
  // The sanitizer build's leak check cannot run under a tracer; the rest of it still does.
  Launch({{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
  WaitForFirstFrame();
  std::this_thread::sleep_for(1s);  // settled: nothing moves from here on
  // Only the loop's own sleeps count: other threads (a sanitizer's runtime, for one) sleep
  // too. The traced program is the tracer's one child, and its main thread's id is its
  // process id, which prefixes that thread's lines.
  std::string loopThread;
  {
    const std::string tracer = std::to_string(program_->Pid());
    std::ifstream children("/proc/" + tracer + "/task/" + tracer + "/children");
    children >> loopThread;
  }
  ASSERT_FALSE(loopThread.empty()) << "the traced program was not found";
  const auto sleepsSoFar = [&] {
    std::ifstream lines(trace);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
      const bool loops = line.rfind(loopThread + " ", 0) == 0 ||
                         std::isalpha(static_cast<unsigned char>(line[0])) != 0;
      if (loops && line.find("nanosleep(") != std::string::npos) ++count;
    }
    return count;
  };
  const auto passesPerSecondOver = [&](std::chrono::seconds span) {
    const auto from = std::chrono::steady_clock::now();
    const int before = sleepsSoFar();
    std::this_thread::sleep_for(span);
    const int after = sleepsSoFar();
    return (after - before) /
           std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  };
  EXPECT_LE(passesPerSecondOver(2s), 0.5) << "the loop does not rest";
  {
    // 7 sets the pan gain on every pass it is held, without a pause.
    HeldKey seven(*driver_, XK_7);
    std::this_thread::sleep_for(200ms);
    const double passesPerSecond = passesPerSecondOver(2s);
    EXPECT_LE(passesPerSecond, 60.0 * 1.1);
    EXPECT_GE(passesPerSecond, 5.0) << "held, the binding does not pass at the refresh rate";
  }

  // Key 0 hides the overlay; 50 ms is three refresh periods.
  TapKeyAt("AE10", 50ms);
  EXPECT_TRUE(WaitForFrame(kHalfDesktop, Expected([] { textureLoader.overlayShown = 0; })));
  // Ended by the program itself: a signal would end the tracer and leave the program behind.
  {
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
  std::error_code ignored;
  std::filesystem::remove(trace, ignored);
}

TEST_F(DesktopTest, BracketsAtTheirUsPlacesPageOnAGermanLayoutAndAfterTheLayoutChanges) {
  const Layout german("de");
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();

  // Each tap is replayed through the portable code (one pass with its key held) after the
  // first pass, so the expected frame carries what paging did to the selection and the first
  // thumbnail.
  std::vector<int> replayed;
  const auto tap = [&](const char* place, int virtualKey, std::chrono::milliseconds held) {
    TapKeyAt(place, held);
    replayed.push_back(virtualKey);
    return WaitForFrame(kHalfDesktop, Expected([&] {
                          RunPass();
                          for (int key : replayed) {
                            scripted::HoldKeys({key});
                            RunPass();
                          }
                          scripted::ReleaseAllKeys();
                        }));
  };
  const auto pageBothWays = [&] {
    // ']' on a US keyboard, '+' on a German one; T goes back to the list; '[', or 'ü'.
    EXPECT_TRUE(tap("AD12", platform::kKeyRightBracket, 100ms)) << "paged on";
    ASSERT_TRUE(tap("AD05", platform::kKeyT, 100ms));
    EXPECT_TRUE(tap("AD11", platform::kKeyLeftBracket, 100ms)) << "paged back";
    ASSERT_TRUE(tap("AD05", platform::kKeyT, 100ms));
  };
  {
    SCOPED_TRACE("German layout from the start");
    pageBothWays();
  }
  // The change reaches the program as an event, taken at the end of a pass; two passes later
  // it has surely been taken.
  const auto takeLayout = [&](const char* name) {
    ASSERT_TRUE(Layout::Set(name));
    ASSERT_TRUE(WaitForNextPass(kHalfDesktop));
    ASSERT_TRUE(WaitForNextPass(kHalfDesktop));
  };
  takeLayout("us");
  {
    SCOPED_TRACE("US layout set while running");
    pageBothWays();
  }

  // A change that moves a binding shows that the program maps again: on a French layout the
  // full stop is on the key right of the one where the US layout has its comma.
  takeLayout("fr");
  EXPECT_TRUE(tap("AB08", platform::kKeyFullStop, 20ms))  // shorter than its 30 ms pause
      << "the full stop scrolls the list on";
}

}  // namespace
}  // namespace e2e
