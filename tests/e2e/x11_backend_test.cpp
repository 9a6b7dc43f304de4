// The X11 backend's own calls, made in this process against the tests' Xvfb: starting
// programs, finding and moving another program's window by its title (frame included, under
// window managers started for the test), the modal message box (a termination signal
// included), and closing the display window more than once.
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
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/platform.h"
#include "test_folder.h"
#include "test_monitors.h"
#include "x_driver.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string serverDisplay;
std::filesystem::path artifactsFolder;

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
  // Finished programs are collected as they end, with no call of the backend meanwhile (a
  // resting or pausing loop makes none).
  EXPECT_TRUE(WaitUntil([&] { return ZombieChildren() == 0; }));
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
    bool inFrame;              // a child of a frame, as a window manager reparents it
    bool leftExtents = false;  // frame sides a window manager that has gone left behind
  };
  const Case cases[] = {
      {"WM_NAME only", kTitle, nullptr, false},
      {"_NET_WM_NAME wins over WM_NAME", "something else", kTitle, false},
      {"inside a frame", kTitle, nullptr, true},
      {"frame sides of no running window manager", kTitle, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Window frame = c.inFrame ? MakeTitledWindow(display, root, "frame", nullptr) : 0;
    const Window player =
        MakeTitledWindow(display, c.inFrame ? frame : root, c.wmName, c.netWmName);
    if (c.leftExtents) {
      const long sides[4] = {5, 5, 29, 5};
      XChangeProperty(display, player, XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                      XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(sides), 4);
      XSync(display, False);
    }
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

// The first value of a 32-bit property, or nullopt when the window has none.
std::optional<long> FirstLong(Display* display, Window window, const char* name, Atom type) {
  std::optional<long> value;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count > 0) {
    value = reinterpret_cast<const long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  return value;
}

// True while a window manager runs: the root names its check window, which names itself.
bool WindowManagerRuns(Display* display) {
  const std::optional<long> check =
      FirstLong(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return check && *check != 0 &&
         FirstLong(display, static_cast<Window>(*check), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) ==
             check;
}

// A window manager on the tests' server for the time of one test, with a session bus of its
// own where it wants one and an empty home of its own, so that no user's settings count. The
// manager and the bus are ended by their process ids when the object goes; the windows it
// framed go back to the root.
class WindowManager {
 public:
  WindowManager(const std::string& name, const std::vector<std::string>& command, bool sessionBus,
                const std::filesystem::path& folder, Display* display)
      : display_(display) {
    ChildOptions options;
    options.arguments = command;
    options.logPath = (artifactsFolder / ("wm-" + name + ".log")).string();
    const std::filesystem::path home = folder / "home";
    std::filesystem::create_directories(home);
    options.setEnvironment = {{"HOME", home.string()},
                              {"XDG_CONFIG_HOME", (home / "config").string()},
                              {"XDG_CACHE_HOME", (home / "cache").string()},
                              {"XDG_DATA_HOME", (home / "data").string()},
                              {"NO_AT_BRIDGE", "1"}};
    options.unsetEnvironment = {"SESSION_MANAGER"};
    if (sessionBus) {
      const std::filesystem::path socket = folder / "bus";
      if (!StartBus(folder, socket, artifactsFolder / ("wm-" + name + "-bus.log"))) return;
      options.setEnvironment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket.string();
    } else {
      options.unsetEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS");
    }
    manager_ = std::make_unique<ChildProcess>(options);
    started_ = manager_->Started() &&
               WaitUntil([&] { return !manager_->Running() || WindowManagerRuns(display_); }) &&
               manager_->Running() && FramesNewWindows();
  }
  ~WindowManager() {
    manager_.reset();
    WaitUntil([&] { return !WindowManagerRuns(display_); });
    bus_.reset();
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // True once the manager has taken the screen over.
  bool Started() const { return started_; }

 private:
  // A bus that lets the manager talk to it and activates no service (its settings then are
  // the manager's defaults).
  bool StartBus(const std::filesystem::path& folder, const std::filesystem::path& socket,
                const std::filesystem::path& log) {
    const std::filesystem::path config = folder / "bus.conf";
    {
      std::ofstream out(config);
      out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig><type>session</type><listen>unix:path="
          << socket.string()
          << "</listen><policy context=\"default\">"
             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
             "<allow own=\"*\"/></policy></busconfig>\n";
    }
    ChildOptions options;
    options.arguments = {"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                         "--nopidfile"};
    options.logPath = log.string();
    bus_ = std::make_unique<ChildProcess>(options);
    return bus_->Started() &&
           WaitUntil([&] { return !bus_->Running() || std::filesystem::exists(socket); }) &&
           bus_->Running();
  }

  // A manager announces itself before it has finished starting, and a window mapped meanwhile
  // may stay unmapped and unmanaged (openbox drops its map request). A window of the test's
  // own, mapped again now and then, shows when new windows get their frames.
  bool FramesNewWindows() {
    const Window root = DefaultRootWindow(display_);
    const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 20, 20, 0, 0, 0);
    int polls = 0;
    const bool framed = WaitUntil([&] {
      if (polls++ % 20 == 0) XMapWindow(display_, probe);
      XSync(display_, False);
      Window probeRoot = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display_, probe, &probeRoot, &parent, &children, &count) == 0) return false;
      if (children != nullptr) XFree(children);
      return parent != root || !manager_->Running();
    });
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed && manager_->Running();
  }

  Display* display_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> manager_;
  bool started_ = false;
};

// A window with this exact WM_NAME: top-level, or inside a top-level frame.
Window FindClient(Display* display, const std::string& title) {
  const auto named = [&](Window window) {
    char* name = nullptr;
    const bool same = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
    if (name != nullptr) XFree(name);
    return same;
  };
  const auto children = [&](Window parent) {
    Window root = 0;
    Window grandParent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &grandParent, &list, &count) != 0 && list != nullptr) {
      result.assign(list, list + count);
      XFree(list);
    }
    return result;
  };
  for (Window top : children(DefaultRootWindow(display))) {
    if (named(top)) return top;
    for (Window child : children(top)) {
      if (named(child)) return child;
    }
  }
  return 0;
}

struct Rectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rectangle&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rectangle& r) {
  return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// The outside of the window's top-level ancestor below the root: the frame, where a window
// manager has put one around it, borders included.
Rectangle OuterRectangle(Display* display, Window window) {
  Window top = window;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count) == 0) return {};
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, top, &attributes) == 0) return {};
  return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
          attributes.height + 2 * attributes.border_width};
}

// The rectangle asked for is the window's outside, as on Windows: the frame a window manager
// draws around it lands there, title bar and borders included, whatever gravity the window
// asks for its own position.
TEST_F(X11BackendTest, MovedWindowsFrameTakesTheAskedRectangle) {
  struct Case {
    const char* name;
    std::vector<std::string> command;
    bool sessionBus;  // xfwm4 reads its settings over the session bus and ends without one
  };
  const Case cases[] = {
      {"xfwm4", {"/usr/bin/xfwm4", "--compositor=off", "--sm-client-disable"}, true},
      {"openbox", {"/usr/bin/openbox", "--sm-disable"}, false},
  };
  const Rectangle asked{40, 30, 600, 400};
  Display* display = driver_->display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::filesystem::exists(c.command.front()))
        << c.command.front() << " is missing (scripts/packages.txt)";
    const WindowManager manager(c.name, c.command, c.sessionBus, folder_ / c.name, display);
    ASSERT_TRUE(manager.Started()) << "see wm-" << c.name << ".log in " << artifactsFolder;
    for (const bool staticGravity : {false, true}) {
      const std::string title =
          std::string("Vorel player, gravity ") + (staticGravity ? "static" : "north-west");
      SCOPED_TRACE(title);
      ChildOptions options;
      options.arguments = {TUNDRALUX_TEST_WINDOW, title, "60"};
      if (staticGravity) options.arguments.push_back("static");
      const ChildProcess player(options);
      Window client = 0;
      ASSERT_TRUE(WaitUntil([&] {
        client = FindClient(display, title);
        XWindowAttributes attributes{};
        return client != 0 && XGetWindowAttributes(display, client, &attributes) != 0 &&
               attributes.map_state == IsViewable &&
               FirstLong(display, client, "_NET_FRAME_EXTENTS", XA_CARDINAL);
      }));
      ASSERT_TRUE(
          platform::MoveWindowByTitle(title.c_str(), asked.x, asked.y, asked.width, asked.height));
      Rectangle frame;
      const bool placed = WaitUntil([&] {
        frame = OuterRectangle(display, client);
        return frame == asked;
      });
      EXPECT_TRUE(placed) << "frame " << frame << ", asked " << asked;
    }
  }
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

// On a desktop of two monitors stacked, the lower one primary and narrower, that monitor is the
// screen once the monitors are read again: its size, the window opened at its corner, and the
// pointer, the display window, the player's window and the message boxes all placed and read
// from its corner.
TEST_F(X11BackendTest, ThePrimaryMonitorIsTheScreenOnceTheMonitorsAreReadAgain) {
  Display* display = driver_->display();
  const std::vector<TestMonitor> stacked = {
      {"top", 0, 0, 1920, 540, false},
      {"bottom", 320, 540, 1280, 540, true},
  };
  platform::ReadDesktopAgain();
  ASSERT_EQ(platform::DesktopSize().width, 1920);
  ASSERT_TRUE(SetMonitors(display, stacked));
  struct Restore {
    Display* display;
    const std::vector<TestMonitor>& monitors;
    ~Restore() {
      platform::CloseDisplayWindow();
      RemoveMonitors(display, monitors);
      platform::ReadDesktopAgain();
    }
  } restore{display, stacked};
  // Kept until read again, as a size switch reads it.
  EXPECT_EQ(platform::DesktopSize().width, 1920);
  EXPECT_EQ(platform::DesktopSize().height, 1080);
  platform::ReadDesktopAgain();
  EXPECT_EQ(platform::DesktopSize().width, 1280);
  EXPECT_EQ(platform::DesktopSize().height, 540);

  ASSERT_TRUE(platform::OpenDisplayWindow("GAME", 640, 480, 16, false));
  EXPECT_TRUE(WaitUntil([&] {
    const WindowGeometry window = driver_->FindWindow("GAME");
    return window.viewable && window.x == 320 && window.y == 540 && window.width == 640 &&
           window.height == 480;
  }));
  platform::ScreenRect rect = platform::DisplayWindowRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);

  driver_->MovePointer(400, 600);
  EXPECT_TRUE(WaitUntil([] {
    const platform::ScreenPoint cursor = platform::CursorPosition();
    return cursor.x == 80 && cursor.y == 60;
  }));
  // Above and left of the corner, on the other monitor: negative, as on Windows.
  platform::MoveDisplayWindow(-300, -500, 640, 480);
  EXPECT_TRUE(WaitUntil([&] {
    const WindowGeometry window = driver_->FindWindow("GAME");
    return window.x == 20 && window.y == 40;
  }));
  EXPECT_TRUE(WaitUntil([] { return platform::DisplayWindowRect().left == -300; }));
  EXPECT_EQ(platform::DisplayWindowRect().top, -500);

  constexpr char kTitle[] = "Vorel video and audio player";
  const Window player = MakeTitledWindow(display, DefaultRootWindow(display), kTitle, nullptr);
  ASSERT_TRUE(platform::MoveWindowByTitle(kTitle, 30, 20, 600, 400));
  EXPECT_TRUE(WaitUntil([&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, player, &attributes);
    return attributes.x == 350 && attributes.y == 560;
  }));
  XDestroyWindow(display, player);
  XSync(display, False);

  std::future<bool> answer = ShowBox("ERROR", platform::MessageButtons::ok);
  WindowGeometry box;
  ASSERT_TRUE(WaitUntil([&] {
    box = driver_->FindWindow("ERROR");
    return box.viewable;
  }));
  EXPECT_NEAR(box.x + box.width / 2, 320 + 1280 / 2, 2);
  EXPECT_NEAR(box.y + box.height / 2, 540 + 540 / 2, 2);
  driver_->SendDeleteWindow(box.window);
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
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
  e2e::artifactsFolder = folder;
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
