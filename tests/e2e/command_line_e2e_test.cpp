// The command line of the real program: a folder argument starts it exactly as if it had been
// started inside that folder; the answers and refusals print their one text and end with
// their status without any window, before the X display is even looked for.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher_window.h"
#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class FolderArgumentTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    LauncherWindowTest::SetUp();
    target_ = folder_ / "two words";
    std::filesystem::create_directories(target_ / "holiday");
    for (const char* name : {"clip one.avi", "notes.txt"}) std::ofstream(target_ / name) << "x";
    std::ofstream(folder_ / "elsewhere.txt") << "x";
  }

  std::filesystem::path target_;
};

TEST_F(FolderArgumentTest, ShowsTheFirstFrameOfStartingInsideTheFolder) {
  PointAt(1801, 1001);
  launchFolder_ = target_;
  const Image inside = FirstFrameOfTheBuild();
  ASSERT_FALSE(HasFailure());

  // Started from the folder above it, once by a relative path and once by an absolute one.
  launchFolder_ = folder_;
  for (const std::string& argument : {std::string("two words"), target_.string()}) {
    SCOPED_TRACE(argument);
    command_ = {TUNDRALUX_BINARY, argument};
    Launch();
    WaitForFirstFrame();
    EXPECT_TRUE(WaitUntil(
        [&] {
          lastShot_ = driver_->CaptureWindow(driver_->FindWindow("GAME"));
          return lastShot_.width == inside.width && lastShot_.height == inside.height &&
                 lastShot_.rgb == inside.rgb;
        },
        10s))
        << "the first frame differs from the one started inside the folder";
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }
}

// No X display is offered (DISPLAY unset): an answer or a refusal needs none, and a program
// that went on to start would say it cannot and end with status 1.
TEST(CommandLineAnswerTest, PrintsOneTextAndEndsWithItsStatusWithoutAWindow) {
  const std::filesystem::path folder = MakeTemporaryFolder("tundralux-e2e-arguments");
  ASSERT_FALSE(folder.empty());
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  std::ofstream(folder / "plain.txt") << "x";
  const std::string help = "usage: tundralux [OPTION]... [FOLDER]\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;    // the start of standard output
    std::string error;  // all of standard error
  };
  const Case cases[] = {
      {{"--version"}, 0, "tundralux " TUNDRALUX_VERSION "\n", ""},
      {{"-v"}, 0, "tundralux " TUNDRALUX_VERSION "\n", ""},
      {{"--help"}, 0, help, ""},
      {{"-h"}, 0, help, ""},
      {{"--bogus"}, 2, "", "tundralux: unknown option '--bogus'; try 'tundralux --help'\n"},
      {{"missing"}, 2, "", "tundralux: cannot open folder 'missing': No such file or directory\n"},
      {{"plain.txt"}, 2, "", "tundralux: cannot open folder 'plain.txt': Not a directory\n"},
      {{"a", "b"},
       2,
       "",
       "tundralux: more than one folder given ('a' and 'b'); usage: tundralux [OPTION]... "
       "[FOLDER]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const std::filesystem::path out = folder / "out.log";
    const std::filesystem::path error = folder / "error.log";
    std::filesystem::remove(out);
    std::filesystem::remove(error);
    ChildOptions options;
    options.arguments = {TUNDRALUX_BINARY};
    options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
    options.unsetEnvironment = {"DISPLAY"};
    options.directory = folder.string();
    options.logPath = out.string();
    options.errorPath = error.string();
    ChildProcess program(options);
    ASSERT_TRUE(program.Started());
    const std::optional<int> status = program.WaitForExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, c.status);
    const std::string outText = ReadText(out);
    EXPECT_EQ(outText.rfind(c.out, 0), 0u) << outText;
    if (c.out.empty()) {
      EXPECT_EQ(outText, "");
    }
    EXPECT_EQ(ReadText(error), c.error);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace e2e
