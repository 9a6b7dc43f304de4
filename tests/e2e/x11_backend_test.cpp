// The X11 backend's own calls, made in this process against the tests' Xvfb: starting
// programs, finding and moving another program's window by its title, the modal message
// box (a termination signal included), and closing the display window more than once.
// gtest first: Xlib defines None as a macro, which gtest uses as a name.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "child_process.h"
#include "platform/platform.h"
#include "test_folder.h"
#include "x_driver.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string serverDisplay;

// Children of this process that have ended and were never collected.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == getpid() && state == 'Z') {
      ++zombies;
    }
  }
  return zombies;
}

class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_ = std::make_unique<XDriver>(serverDisplay);
    ASSERT_NE(driver_->display(), nullptr);
    folder_ = MakeTemporaryFolder("tundralux-x11");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::unique_ptr<XDriver> driver_;
  std::filesystem::path folder_;
};

// Starts a script (from the test's folder) that records its working directory, its
// arguments one per line in brackets, and its open descriptors; returns the record.
std::string RunRecordingProgram(const std::filesystem::path& folder, const char* parameters,
                                platform::ParameterSplit split) {
  const std::filesystem::path script = folder / "vorel.exe";
  const std::filesystem::path record = folder / "record";
  std::filesystem::remove(record);
  {
    std::ofstream out(script);
    out << "#!/bin/sh\n"
           "{ pwd; for word in \"$@\"; do echo \"[$word]\"; done; echo fds; ls /proc/$$/fd; } "
           "> '"
        << record.string() << ".part'\n"
        << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const bool started = platform::StartProgram(script.c_str(), parameters, split);
  std::filesystem::current_path(previous);
  if (!started) return "not started";
  WaitUntil([&] { return std::filesystem::exists(record); });
  return ReadText(record);
}

TEST_F(X11BackendTest, StartedProgramGetsItsArgumentsFromTheWorkingDirectory) {
  struct Case {
    const char* parameters;
    platform::ParameterSplit split;
    const char* arguments;
  };
  const Case cases[] = {
      {" rightful /a/clip**one.avi 0 ", platform::ParameterSplit::atSpaces,
       "[rightful]\n[/a/clip**one.avi]\n[0]\n"},
      {"/media/my photos", platform::ParameterSplit::none, "[/media/my photos]\n"},
      {"", platform::ParameterSplit::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    const std::string text = RunRecordingProgram(folder_, c.parameters, c.split);
    EXPECT_EQ(text.rfind(folder_.string() + "\n" + c.arguments + "fds\n", 0), 0u) << text;
    // Nothing but standard input, output and error is passed on (the shell keeps its script
    // open at 10 or above).
    std::istringstream descriptors(text.substr(text.find("fds\n") + 4));
    for (std::string fd; descriptors >> fd;) {
      const int number = std::stoi(fd);
      EXPECT_TRUE(number <= 2 || number >= 10) << "inherited descriptor " << number;
    }
  }
  // Finished programs are collected by the message pump of the next passes.
  platform::WindowMessage message;
  EXPECT_TRUE(WaitUntil([&] {
    platform::TakeWindowMessage(message);
    return ZombieChildren() == 0;
  }));
}

TEST_F(X11BackendTest, ProgramThatCannotStartReportsFalse) {
  EXPECT_FALSE(platform::StartProgram((folder_ / "missing.exe").c_str(), " rightful x 0 ",
                                      platform::ParameterSplit::atSpaces));
  EXPECT_FALSE(platform::StartProgram("", "", platform::ParameterSplit::none));
}

// A window of a stand-in player, titled through WM_NAME and/or _NET_WM_NAME.
Window MakeTitledWindow(Display* display, Window parent, const char* wmName,
                        const char* netWmName) {
  const Window window = XCreateSimpleWindow(display, parent, 40, 40, 100, 80, 0, 0, 0);
  if (wmName != nullptr) XStoreName(display, window, wmName);
  if (netWmName != nullptr) {
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(netWmName),
                    static_cast<int>(std::strlen(netWmName)));
  }
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

TEST_F(X11BackendTest, MovesWindowFoundByExactTitle) {
  constexpr char kTitle[] = "Vorel video and audio player";
  Display* display = driver_->display();
  const Window root = DefaultRootWindow(display);
  struct Case {
    const char* name;
    const char* wmName;
    const char* netWmName;
    bool inFrame;  // a child of a frame, as a window manager reparents it
  };
  const Case cases[] = {
      {"WM_NAME only", kTitle, nullptr, false},
      {"_NET_WM_NAME wins over WM_NAME", "something else", kTitle, false},
      {"inside a frame", kTitle, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Window frame = c.inFrame ? MakeTitledWindow(display, root, "frame", nullptr) : 0;
    const Window player =
        MakeTitledWindow(display, c.inFrame ? frame : root, c.wmName, c.netWmName);
    ASSERT_TRUE(platform::MoveWindowByTitle(kTitle, 30, 20, 600, 600));
    EXPECT_TRUE(WaitUntil([&] {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display, player, &attributes);
      return attributes.x == 30 && attributes.y == 20 && attributes.width == 600 &&
             attributes.height == 600;
    }));
    XDestroyWindow(display, frame != 0 ? frame : player);
    XSync(display, False);
  }
  MakeTitledWindow(display, root, "Vorel video and audio player 2", "Vorel video and audio");
  EXPECT_FALSE(platform::MoveWindowByTitle(kTitle, 0, 0, 600, 600));
}

// Shows a box on a thread of its own and returns its answer once the test has acted.
std::future<bool> ShowBox(const char* caption, platform::MessageButtons buttons) {
  return std::async(std::launch::async, [=] {
    return platform::ShowMessageBox(caption, "First line.\nSecond line.",
                                    platform::MessageIcon::exclamation, buttons);
  });
}

TEST_F(X11BackendTest, MessageBoxAnswersKeysMouseAndCloseBox) {
  enum class Act { enter, escape, clickFirst, clickLast, closeBox };
  struct Case {
    const char* name;
    platform::MessageButtons buttons;
    Act act;
    bool answer;
  };
  const Case cases[] = {
      {"Enter is Yes", platform::MessageButtons::yesNo, Act::enter, true},
      {"Escape is No", platform::MessageButtons::yesNo, Act::escape, false},
      {"click on Yes", platform::MessageButtons::yesNo, Act::clickFirst, true},
      {"click on No", platform::MessageButtons::yesNo, Act::clickLast, false},
      {"close box is No", platform::MessageButtons::yesNo, Act::closeBox, false},
      {"Escape on OK", platform::MessageButtons::ok, Act::escape, true},
      {"click on OK", platform::MessageButtons::ok, Act::clickLast, true},
  };
  Display* display = driver_->display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::future<bool> answer = ShowBox("ERROR", c.buttons);
    WindowGeometry box;
    ASSERT_TRUE(WaitUntil([&] {
      box = driver_->FindWindow("ERROR");
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(display, &focus, &revert);
      return box.viewable && focus == box.window;
    }));
    // Buttons are 72 × 24, 16 apart, along the lower right edge.
    const int buttonCount = c.buttons == platform::MessageButtons::yesNo ? 2 : 1;
    const int lastX = box.x + box.width - 16 - 36;
    const int firstX = lastX - (buttonCount - 1) * (72 + 16);
    const int buttonY = box.y + box.height - 16 - 12;
    switch (c.act) {
      case Act::enter:
        driver_->SetKey(XK_Return, true);
        driver_->SetKey(XK_Return, false);
        break;
      case Act::escape:
        driver_->SetKey(XK_Escape, true);
        driver_->SetKey(XK_Escape, false);
        break;
      case Act::clickFirst:
      case Act::clickLast:
        driver_->MovePointer(c.act == Act::clickFirst ? firstX : lastX, buttonY);
        driver_->SetButton(1, true);
        driver_->SetButton(1, false);
        break;
      case Act::closeBox:
        driver_->SendDeleteWindow(box.window);
        break;
    }
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), c.answer);
    EXPECT_TRUE(WaitUntil([&] { return driver_->FindWindow("ERROR").window == 0; }));
  }
}

// A box waits for its answer in a loop of its own; an interrupt or termination must still end
// the program: the box closes as Escape would and the signal reaches the message pump.
TEST_F(X11BackendTest, TerminationSignalClosesMessageBoxAndStillEndsTheProgram) {
  struct Case {
    const char* name;
    int signal;
    platform::MessageButtons buttons;
    bool answer;
  };
  const Case cases[] = {
      {"termination answers No", SIGTERM, platform::MessageButtons::yesNo, false},
      {"interrupt answers OK", SIGINT, platform::MessageButtons::ok, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::future<bool> answer = ShowBox("ERROR", c.buttons);
    ASSERT_TRUE(WaitUntil([&] { return driver_->FindWindow("ERROR").viewable; }));
    ASSERT_EQ(kill(getpid(), c.signal), 0);
    if (answer.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "the box stayed up";
      driver_->SetKey(XK_Escape, true);
      driver_->SetKey(XK_Escape, false);
      answer.wait();
    }
    EXPECT_EQ(answer.get(), c.answer);
    EXPECT_TRUE(WaitUntil([&] { return driver_->FindWindow("ERROR").window == 0; }));
    // The box left the signal for the pump: one close message, and only one.
    platform::WindowMessage message;
    ASSERT_TRUE(platform::TakeWindowMessage(message));
    EXPECT_TRUE(message.closeRequested);
    while (platform::TakeWindowMessage(message)) EXPECT_FALSE(message.closeRequested);
  }
}

TEST_F(X11BackendTest, DisplayWindowOpensAndClosesRepeatedlyWithoutShutdownBoxes) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(platform::OpenDisplayWindow("GAME", 640, 480, 16, false));
    EXPECT_TRUE(WaitUntil([&] {
      const WindowGeometry window = driver_->FindWindow("GAME");
      return window.viewable && window.width == 640 && window.height == 480 && window.x == 0 &&
             window.y == 0;
    }));
    const platform::ScreenRect rect = platform::DisplayWindowRect();
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 480);
    // A second close finds nothing to release and must not stop on a box.
    std::future<void> closing = std::async(std::launch::async, [] {
      platform::CloseDisplayWindow();
      platform::CloseDisplayWindow();
    });
    if (closing.wait_for(20s) != std::future_status::ready) {
      ADD_FAILURE() << "closing showed a box";
      driver_->SetKey(XK_Escape, true);
      driver_->SetKey(XK_Escape, false);
      closing.wait();
      return;
    }
    EXPECT_TRUE(WaitUntil([&] { return driver_->FindWindow("GAME").window == 0; }));
    EXPECT_EQ(platform::DisplayWindowRect().right, 0);
  }
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* artifacts = std::getenv("TUNDRALUX_E2E_ARTIFACTS");
  std::filesystem::path folder = artifacts != nullptr ? artifacts : ".";
  std::filesystem::create_directories(folder);
  const e2e::XvfbServer server((folder / "xvfb-backend.log").string());
  e2e::serverDisplay = server.DisplayName();
  char reason[512];
  if (e2e::serverDisplay.empty() || setenv("DISPLAY", e2e::serverDisplay.c_str(), 1) != 0 ||
      !platform::StartPlatform(reason, sizeof reason)) {
    std::fprintf(stderr, "x11 backend tests: no display of their own\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
