#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "launcher/external_programs.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "state/launcher_state.h"

namespace {

using platform::ParameterSplit;

// The root of the platform's paths: "/", or the drive root "C:\\" on Windows.
std::string RootPath() {
  return platform::PathSeparator() == '\\' ? "C:\\" : "/";
}

class ExternalProgramsTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    ASSERT_TRUE(StartUp());
    scripted::ClearPauses();
  }

  void SetFolders(const std::string& start, const std::string& current) {
    std::snprintf(launcherState.startDirectory, kFolderPathCapacity, "%s", start.c_str());
    std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s", current.c_str());
  }

  // One selected entry of the given kind in slot 1.
  void SelectOnly(const std::string& name, EntryKind kind) {
    entryTable.count = 1;
    std::snprintf(entryTable.names[1], kEntryNameSize, "%s", name.c_str());
    entryTable.kinds[1] = kind;
    launcherState.selectedEntry = 1;
  }
};

TEST_F(ExternalProgramsTest, PlayerCommandLineTurnsSpacesIntoAsterisks) {
  const std::string start = folder_.string();  // the real start directory: it is made current
  struct Case {
    std::string current, name, expectedPath;
  };
  const Case cases[] = {
      {start, "clip one.avi", start + NativePath("/clip*one.avi")},
      // After entering a folder the path ends with the separator: doubled at the join.
      {start + NativePath("/photos/"), "clip.avi", start + NativePath("/photos//clip.avi")},
      {start + NativePath("/my films/"), "a  b   c.mkv",
       start + NativePath("/my*films//a**b***c.mkv")},
      // In the root the separator is doubled too: "//x.avi", or "C:\\\\x.avi" on Windows.
      {RootPath(), "x.avi", RootPath() + NativePath("/x.avi")},
  };
  for (const Case& c : cases) {
    scripted::Reset();
    scripted::ClearPauses();
    SetFolders(start, c.current);
    SelectOnly(c.name, kEntryOther);
    StartPlayer();
    ASSERT_EQ(scripted::StartedPrograms().size(), 1u) << c.name;
    const scripted::StartedProgram& started = scripted::StartedPrograms()[0];
    EXPECT_EQ(started.file, start + NativePath("/vorel.exe"));
    EXPECT_EQ(started.parameters, " rightful " + c.expectedPath + " 0 ");
    EXPECT_EQ(started.split, ParameterSplit::atSpaces);
    EXPECT_EQ(started.workingDirectory, start);
    EXPECT_EQ(scripted::Pauses(), std::vector<int>{340});
  }
}

TEST_F(ExternalProgramsTest, ACommandLongerThanItsTextStartsNothingButStillPauses) {
  const std::string start = folder_.string();
  // " rightful " + folder + "/" + "n.avi" + " 0 ": the folder's length sets the total.
  for (const std::size_t total : {2999u, 3000u, 3100u}) {
    scripted::Reset();
    const std::size_t fixed = std::string(" rightful /n.avi 0 ").size();
    SetFolders(start, NativePath("/") + std::string(total - fixed - 1, 'p'));
    SelectOnly("n.avi", kEntryOther);
    StartPlayer();
    EXPECT_EQ(scripted::StartedPrograms().size(), total <= 2999 ? 1u : 0u) << total;
    if (!scripted::StartedPrograms().empty()) {
      EXPECT_EQ(scripted::StartedPrograms()[0].parameters.size(), total);
    }
    EXPECT_EQ(scripted::Pauses(), std::vector<int>{340});
    char here[4096];
    ASSERT_TRUE(platform::GetWorkingDirectory(here, sizeof here));
    EXPECT_EQ(std::string(here), start);
  }
}

TEST_F(ExternalProgramsTest, OnlyASelectedFileIsHandedToThePlayer) {
  SetFolders(folder_.string(), folder_.string());
  SelectOnly("holiday", kEntryFolder);
  StartPlayer();
  launcherState.selectedEntry = 0;
  StartPlayer();
  launcherState.selectedEntry = 2;  // past count
  StartPlayer();
  EXPECT_TRUE(scripted::StartedPrograms().empty());
}

TEST_F(ExternalProgramsTest, PlayerWindowIsPlacedInsideTheBottomLimit) {
  struct Case {
    int desktopHeight, mode, panX, panY, windowX, windowY;
    int left, top;
  };
  const Case cases[] = {
      // 960 × 540 at zoom 2: the overlay's corner, or pushed up to end at the window's bottom.
      {1080, 1, 0, 0, 0, 0, 0, 0},
      {1080, 1, 0, -440, 0, 0, 0, 480},
      {1080, 1, 10, -100, 0, 0, 20, 200},
      // 1280 wide at zoom 1, moved down by 300: limited by the desktop's bottom edge.
      {1080, 0, 0, -500, 0, 300, 0, 480},
      {1080, 0, 50, -100, 40, 300, 90, 400},
      // A short desktop: the limit lies less than 600 below, so the top goes above the window.
      {700, 0, 0, 0, 0, 300, 0, 100},
  };
  scripted::AddForeignWindow("Vorel video and audio player");
  for (const Case& c : cases) {
    scripted::SetDesktopSize(1920, c.desktopHeight);
    SwitchWindowMode(c.mode);
    launcherState.panX = c.panX;
    launcherState.panY = c.panY;
    launcherState.windowX = c.windowX;
    launcherState.windowY = c.windowY;
    PlacePlayerWindow();
    ASSERT_FALSE(scripted::WindowMoves().empty());
    const scripted::WindowMove& move = scripted::WindowMoves().back();
    EXPECT_EQ(move.left, c.left) << "panY " << c.panY;
    EXPECT_EQ(move.top, c.top) << "panY " << c.panY;
    EXPECT_EQ(move.width, 600);
    EXPECT_EQ(move.height, 600);
  }
}

TEST_F(ExternalProgramsTest, ExplorerGetsTheFolderAsOneArgument) {
  // Unquoted, spaces and all.
  SetFolders(folder_.string(), NativePath("/home/ada/my media/"));
  OpenExplorer();
  ASSERT_EQ(scripted::StartedPrograms().size(), 1u);
  EXPECT_EQ(scripted::StartedPrograms()[0].file,
            platform::PathSeparator() == '\\' ? "explorer" : "xdg-open");
  EXPECT_EQ(scripted::StartedPrograms()[0].parameters, NativePath("/home/ada/my media/"));
  EXPECT_EQ(scripted::StartedPrograms()[0].split, ParameterSplit::none);
}

TEST_F(ExternalProgramsTest, RightClickOnTheSelectedFileRowOrPStartsThePlayer) {
  SetFolders(folder_.string(), folder_.string());
  SelectOnly("clip.avi", kEntryOther);
  scripted::AddForeignWindow("Vorel video and audio player");
  // Stamp the row's id where the list view would, then click it.
  WritePickId(30, 30, kListRowIdBase + 1);
  PointAt(30, 30);
  scripted::HoldKeys({platform::kKeyRightButton});
  launcherState.listShown = 1;
  RunPass();
  scripted::ReleaseAllKeys();
  EXPECT_EQ(scripted::StartedPrograms().size(), 1u);
  EXPECT_EQ(scripted::WindowMoves().size(), 1u);

  PassHolding({platform::kKeyP});
  EXPECT_EQ(scripted::StartedPrograms().size(), 2u);
  EXPECT_EQ(scripted::WindowMoves().size(), 2u);

  // Not in the list view: P does nothing.
  launcherState.listShown = 0;
  PassHolding({platform::kKeyP});
  EXPECT_EQ(scripted::StartedPrograms().size(), 2u);
}

}  // namespace
