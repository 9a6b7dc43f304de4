// The command line: what each set of arguments asks for, what the program answers and with
// which status before anything is started, and entering the folder it names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"

namespace {

// The help text must start with this line, and the "more than one folder" mistake ends with it.
constexpr char kUsage[] = "usage: tundralux [OPTION]... [FOLDER]";

// Each case lists the arguments, the request expected, the folder read and the exact mistake text,
// which is empty when there is none.
TEST(ReadCommandLineTest, ReadsOneFolderAndTheOptionsThatAnswer) {
  struct Case {
    std::vector<std::string> arguments;
    CommandRequest request;
    std::optional<std::string> folder;
    std::string mistake;
  };
  // The mistake text closes the quote around the rejected option and then adds this hint to use
  // --help.
  const std::string unknownTail = "'; try 'tundralux --help'";
  const Case cases[] = {
      {{}, CommandRequest::run, std::nullopt, ""},
      {{"pictures"}, CommandRequest::run, "pictures", ""},
      {{"/a b/c"}, CommandRequest::run, "/a b/c", ""},
      {{""}, CommandRequest::run, "", ""},  // given, though empty: entering it fails
      {{"-"}, CommandRequest::run, "-", ""},
      {{"--"}, CommandRequest::run, std::nullopt, ""},
      {{"--", "-x"}, CommandRequest::run, "-x", ""},
      {{"--", "--"}, CommandRequest::run, "--", ""},
      {{"--", "--help"}, CommandRequest::run, "--help", ""},
      {{"--help"}, CommandRequest::help, std::nullopt, ""},
      {{"-h"}, CommandRequest::help, std::nullopt, ""},
      {{"--version"}, CommandRequest::version, std::nullopt, ""},
      {{"-v"}, CommandRequest::version, std::nullopt, ""},
      // The first answering option ends the reading: what follows it is never looked at.
      {{"pictures", "-v", "--bogus", "a", "b"}, CommandRequest::version, "pictures", ""},
      {{"--help", "--version"}, CommandRequest::help, std::nullopt, ""},
      {{"-x"},
       CommandRequest::mistake,
       std::nullopt,
       "tundralux: unknown option '-x" + unknownTail},
      {{"--bogus", "--help"},
       CommandRequest::mistake,
       std::nullopt,
       "tundralux: unknown option '--bogus" + unknownTail},
      // No bundling, no abbreviations, no values.
      {{"-hv"},
       CommandRequest::mistake,
       std::nullopt,
       "tundralux: unknown option '-hv" + unknownTail},
      {{"--hel"},
       CommandRequest::mistake,
       std::nullopt,
       "tundralux: unknown option '--hel" + unknownTail},
      {{"--help=x"},
       CommandRequest::mistake,
       std::nullopt,
       "tundralux: unknown option '--help=x" + unknownTail},
      {{"a", "b"},
       CommandRequest::mistake,
       std::nullopt,
       std::string("tundralux: more than one folder given ('a' and 'b'); ") + kUsage},
      {{"a", "--", "b", "c"},
       CommandRequest::mistake,
       std::nullopt,
       std::string("tundralux: more than one folder given ('a' and 'b'); ") + kUsage},
  };
  for (const Case& c : cases) {
    std::string trace;
    // Each argument is wrapped in brackets so that an empty argument still shows in the trace, as
    // "[]".
    for (const std::string& argument : c.arguments) trace += "[" + argument + "] ";
    SCOPED_TRACE(trace);
    const CommandLine command = ReadCommandLine(c.arguments);
    EXPECT_EQ(command.request, c.request);
    // The folder is only compared when there is no mistake; after a mistake its value is not part
    // of the contract.
    if (c.request != CommandRequest::mistake) {
      EXPECT_EQ(command.folder, c.folder);
    }
    EXPECT_EQ(command.mistake, c.mistake);
  }
}

TEST(ReadCommandLineTest, HelpListsTheUsageEveryOptionAndWhereTheKeysAre) {
  const std::string help = HelpText();
  // Calling rfind from position 0 makes this a starts-with test: the usage line must open the
  // help, followed by a newline.
  EXPECT_EQ(help.rfind(std::string(kUsage) + "\n", 0), 0u) << help;
  for (const char* text : {"  -h, --help ", "  -v, --version ", "      -- ", "man tundralux"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text << " in\n" << help;
  }
  EXPECT_EQ(help.back(), '\n');
  // The options' descriptions start in one column.
  const std::size_t helpColumn = help.find("show this help") - help.rfind('\n', help.find("-h,"));
  const std::size_t versionColumn =
      help.find("show the version") - help.rfind('\n', help.find("-v,"));
  EXPECT_EQ(helpColumn, versionColumn) << help;
}

using RunLauncherAnswerTest = LauncherTest;

// Answers and refusals end before the platform is started: no window, no records, the
// working directory unchanged, and only the answer's stream written.
TEST_F(RunLauncherAnswerTest, AnswersOrRefusesWithItsStatusAndOneTextBeforeStartingAnything) {
  // A plain file, so that "plain.txt" names something that exists but is not a folder.
  std::ofstream(folder_ / "plain.txt") << "x";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string error;  // the start of the error text; its end (a system's reason) varies
  };
  const Case cases[] = {
      {{"--version"}, 0, VersionText(), ""},
      {{"-h"}, 0, HelpText(), ""},
      {{"--nope"}, 2, "", "tundralux: unknown option '--nope'; try 'tundralux --help'\n"},
      {{"a", "b"}, 2, "", "tundralux: more than one folder given ('a' and 'b'); "},
      {{"missing"}, 2, "", "tundralux: cannot open folder 'missing': "},
      {{"plain.txt"}, 2, "", "tundralux: cannot open folder 'plain.txt': "},
      {{"--", "-v"}, 2, "", "tundralux: cannot open folder '-v': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunLauncher(c.arguments);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.out);
    // A starts-with test, because the system's reason that follows the prefix varies.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // One line, with a reason after the prefix where the prefix does not end the line.
    if (!c.error.empty()) {
      // The only newline must be the last character.
      EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
      // When the prefix already ends in a newline, an exact match passes. Otherwise the error must
      // be at least one character longer than the prefix, so a reason follows it; "cannot open
      // folder 'missing': " alone would fail.
      EXPECT_GT(error.size(), c.error.size() - (c.error.back() == '\n' ? 1 : 0)) << error;
    }
    EXPECT_EQ(scripted::DisplayWindow().openCount, 0);
    EXPECT_EQ(std::filesystem::current_path(), folder_);
  }
}

using EnterFolderTest = LauncherTest;

TEST_F(EnterFolderTest, EntersAFolderSoThatItsPathIsReadAndEnteredAgain) {
  // Names outside the ANSI code page are the hard case on Windows: the path read back must
  // still enter the folder (through its short name there).
  for (const std::u8string name : {u8"plain", u8"with space", u8"фото 日本", u8"-x"}) {
    const std::filesystem::path target = folder_ / std::filesystem::path(name);
    SCOPED_TRACE(target.string());
    std::filesystem::create_directory(target);
    std::ofstream(target / "marker.txt") << "x";
    // Each name is entered from folder_, so each iteration starts from the same place.
    std::filesystem::current_path(folder_);

    // The buffer is filled beforehand, so any overwrite by a successful call does not matter to
    // the assertions.
    char reason[256] = "untouched";
    const std::u8string utf8 = target.u8string();
    ASSERT_TRUE(
        platform::EnterFolder(reinterpret_cast<const char*>(utf8.c_str()), reason, sizeof reason));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), target));
    char recorded[3000];
    ASSERT_TRUE(platform::GetWorkingDirectory(recorded, sizeof recorded));
    // None of the names contains '?', so one in the recorded path means the read-back altered a
    // character.
    EXPECT_EQ(std::strchr(recorded, '?'), nullptr) << recorded;
    std::filesystem::current_path(folder_);
    // Moving back to folder_ first means SetWorkingDirectory has to really move into the target
    // again.
    ASSERT_TRUE(platform::SetWorkingDirectory(recorded)) << recorded;
    bool markerListed = false;
    // Finding the marker file shows that the recorded path names the same folder when it is
    // listed.
    platform::ListFolderEntries(recorded, [&](const platform::FolderEntry& entry) {
      markerListed = markerListed || std::strcmp(entry.name, "marker.txt") == 0;
      return true;
    });
    EXPECT_TRUE(markerListed);
  }
}

TEST_F(EnterFolderTest, RefusesWhatIsNoFolderWithTheSystemsReasonCutToItsBuffer) {
  std::ofstream(folder_ / "plain.txt") << "x";
  // The empty path is refused like a missing one, each with a non-empty reason and the working
  // directory unchanged.
  for (const char* path : {"missing", "plain.txt", ""}) {
    SCOPED_TRACE(path);
    char reason[256] = {};
    EXPECT_FALSE(platform::EnterFolder(path, reason, sizeof reason));
    EXPECT_GT(std::strlen(reason), 0u);
    EXPECT_EQ(std::filesystem::current_path(), folder_);
  }
#ifndef _WIN32
  // Outside Windows the reasons are the standard strerror texts for a missing path and for a path
  // that is not a directory.
  char reason[256] = {};
  EXPECT_FALSE(platform::EnterFolder("missing", reason, sizeof reason));
  EXPECT_STREQ(reason, "No such file or directory");
  EXPECT_FALSE(platform::EnterFolder("plain.txt", reason, sizeof reason));
  EXPECT_STREQ(reason, "Not a directory");
#endif
  char small[5];
  // The buffer is filled with '#' so that it holds no terminator in advance; a length of 4 then
  // shows the reason was cut to 5 bytes, including the terminator the call wrote.
  std::memset(small, '#', sizeof small);
  EXPECT_FALSE(platform::EnterFolder("missing", small, sizeof small));
  EXPECT_EQ(std::strlen(small), 4u);
  // With no buffer and a size of 0, the call still refuses the folder.
  EXPECT_FALSE(platform::EnterFolder("missing", nullptr, 0));
}

}  // namespace
