// Moving into and out of folders: the path rules, the clicks on list rows with their pauses,
// and the refusal of a path longer than currentFolder holds.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/folder_navigation.h"
#include "browse/folder_path.h"
#include "browse_fixture.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "platform/path_join.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

using platform::kKeyRightButton;

struct PathCase {
  const char* before;
  const char* entered;  // nullptr: leave
  const char* after;
};

// The path forms of the platform the tests run on: '/' with the root "/", or '\\' with drive
// roots such as "C:\\".
struct PathForm {
  std::vector<PathCase> moves;
  std::vector<const char*> roundTripStarts;  // the last one is a root
  const char* roundTripEnd;                  // where the others end
};

const PathForm& PlatformPathForm() {
  static const PathForm posix{{
                                  {"/media", "photos", "/media/photos/"},  // start-up form
                                  {"/media/", "photos", "/media/photos/"},
                                  {"/", "media", "/media/"},
                                  {"/media/photos/", nullptr, "/media/"},
                                  {"/media/", nullptr, "/"},
                                  {"/media/photos", nullptr, "/media/"},  // start-up form
                                  {"/media/p/", nullptr, "/media/"},
                                  {"/media", nullptr, "/"},
                                  {"/", nullptr, "/"},  // the root stays the root
                              },
                              {"/home/user/media", "/home/user/media/", "/"},
                              "/home/user/media/"};
  static const PathForm windows{
      {
          {"C:\\media", "photos", "C:\\media\\photos\\"},  // start-up form
          {"C:\\media\\", "photos", "C:\\media\\photos\\"},
          {"C:\\", "media", "C:\\media\\"},
          {"C:\\media\\photos\\", nullptr, "C:\\media\\"},
          {"C:\\media\\", nullptr, "C:\\"},
          {"C:\\media\\photos", nullptr, "C:\\media\\"},  // start-up form
          {"C:\\media\\p\\", nullptr, "C:\\media\\"},
          {"C:\\media", nullptr, "C:\\"},
          {"C:\\", nullptr, "C:\\"},  // the drive root stays the root
      },
      {"C:\\home\\user\\media", "C:\\home\\user\\media\\", "C:\\"},
      "C:\\home\\user\\media\\"};
  return platform::PathSeparator() == '\\' ? windows : posix;
}

TEST(FolderPathTest, EnteringAndLeavingFollowTheSeparatorRules) {
  for (const PathCase& c : PlatformPathForm().moves) {
    char path[kFolderPathCapacity];
    std::snprintf(path, sizeof path, "%s", c.before);
    if (c.entered != nullptr) {
      EXPECT_TRUE(EnterFolderPath(path, sizeof path, c.entered)) << c.before;
    } else {
      LeaveFolderPath(path);
    }
    EXPECT_STREQ(path, c.after) << c.before << " " << (c.entered ? c.entered : "..");
  }
}

TEST(FolderPathTest, RoundTripsReturnToTheSeparatorTerminatedForm) {
  const PathForm& form = PlatformPathForm();
  for (const char* start : form.roundTripStarts) {
    char path[kFolderPathCapacity];
    std::snprintf(path, sizeof path, "%s", start);
    ASSERT_TRUE(EnterFolderPath(path, sizeof path, "a"));
    ASSERT_TRUE(EnterFolderPath(path, sizeof path, "b"));
    LeaveFolderPath(path);
    LeaveFolderPath(path);
    const bool root = start == form.roundTripStarts.back();
    EXPECT_EQ(path, std::string(root ? start : form.roundTripEnd)) << start;
  }
}

// 2999 characters fit currentFolder; one more is refused and leaves the buffer as it was.
TEST(FolderPathTest, EnteringRefusesAPathLongerThan2999Characters) {
  char path[kFolderPathCapacity + 16];
  std::memset(path, '#', sizeof path);
  const std::string base = NativePath("/") + std::string(2989, 'd');  // 2990 characters
  std::memcpy(path, base.c_str(), base.size() + 1);

  EXPECT_FALSE(EnterFolderPath(path, kFolderPathCapacity, "12345678"));  // 3000 characters
  EXPECT_EQ(path, base);
  for (std::size_t i = kFolderPathCapacity; i < sizeof path; ++i) ASSERT_EQ(path[i], '#');

  EXPECT_TRUE(EnterFolderPath(path, kFolderPathCapacity, "1234567"));
  EXPECT_EQ(std::strlen(path), 2999u);
  EXPECT_EQ(path, base + NativePath("/1234567/"));
}

// A folder and a name joined: the separator is not doubled after a folder that ends in one,
// unless the form is fixed to add it; a result that does not fit, terminator included, is
// refused whole and nothing is written past the buffer.
TEST(FolderPathTest, JoiningAFolderAndANameFollowsItsRuleAndNeverOverruns) {
  using platform::SeparatorRule;
  const struct {
    const char* folder;
    const char* name;
    SeparatorRule rule;
    const char* joined;
  } cases[] = {
      {"/media/photos", "a.jpg", SeparatorRule::notDoubled, "/media/photos/a.jpg"},
      {"/media/photos/", "a.jpg", SeparatorRule::notDoubled, "/media/photos/a.jpg"},
      {"/", "a.jpg", SeparatorRule::notDoubled, "/a.jpg"},
      {"/media/photos/", "a.jpg", SeparatorRule::always, "/media/photos//a.jpg"},
      {".", "bitmaps", SeparatorRule::notDoubled, "./bitmaps"},
  };
  for (const auto& c : cases) {
    const std::string folder = NativePath(c.folder);
    const std::string expected = NativePath(c.joined);
    EXPECT_EQ(platform::JoinedPath(folder, c.name, c.rule), expected) << c.joined;
    char exact[64];
    std::memset(exact, '#', sizeof exact);
    const std::span<char> fits(exact, expected.size() + 1);
    EXPECT_TRUE(platform::JoinPath(fits, folder, c.name, c.rule));
    EXPECT_EQ(std::string(exact), expected);
    const std::span<char> shortByOne(exact, expected.size());
    std::memset(exact, '#', sizeof exact);
    EXPECT_FALSE(platform::JoinPath(shortByOne, folder, c.name, c.rule)) << c.joined;
    EXPECT_EQ(exact[0], '\0');
    for (std::size_t i = shortByOne.size(); i < sizeof exact; ++i) ASSERT_EQ(exact[i], '#');
  }
}

class ClickListRowTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    MakeFile("sub/inner.txt");
    MakeFile("file.txt");
    MakeFolder(".hidden");
    RelistFolder();
  }

  // A first click selects the row, a second one acts on it; the pauses of the second click.
  std::vector<int> ClickTwice(const char* name) {
    const int slot = SlotOf(name);
    EXPECT_NE(slot, 0) << name;
    launcherState.selectedEntry = slot == 1 ? 2 : 1;
    ClickListRow(slot);
    EXPECT_EQ(launcherState.selectedEntry, slot);
    EXPECT_EQ(scripted::Pauses(), std::vector<int>{480});
    scripted::ClearPauses();
    ClickListRow(slot);
    return scripted::Pauses();
  }
};

TEST_F(ClickListRowTest, SecondClickOnAFolderEntersIt) {
  EXPECT_EQ(ClickTwice("sub"), (std::vector<int>{180, 650}));
  EXPECT_EQ(launcherState.currentFolder, start_ + NativePath("/sub/"));
  EXPECT_EQ(ListedNames(), ListingOrder(folder_ / "sub"));
  EXPECT_EQ(launcherState.selectedEntry, 1);
  EXPECT_EQ(launcherState.listShown, 1);
  EXPECT_EQ(launcherState.relistPending, 1);
  EXPECT_EQ(WorkingDirectory(), start_);

  scripted::ClearPauses();
  EXPECT_EQ(ClickTwice(".."), (std::vector<int>{180, 650}));
  EXPECT_EQ(launcherState.currentFolder, start_ + NativePath("/"));
  EXPECT_EQ(ListedNames(), ListingOrder(folder_));
}

TEST_F(ClickListRowTest, SecondClickOnDotFileOrHiddenFolderMovesNothing) {
  const struct {
    const char* name;
    std::vector<int> pauses;
  } cases[] = {
      {".", {650}},
      {"file.txt", {}},  // the player's business, not this one's
      {".hidden", {}},
  };
  for (const auto& c : cases) {
    scripted::ClearPauses();
    EXPECT_EQ(ClickTwice(c.name), c.pauses) << c.name;
    EXPECT_EQ(launcherState.currentFolder, start_) << c.name;
    EXPECT_EQ(launcherState.relistPending, 0) << c.name;
  }
}

TEST_F(ClickListRowTest, MoveBeyond2999CharactersIsRefused) {
  const std::string longPath =
      start_ + NativePath("/") + std::string(2999 - start_.size() - 3, 'x');
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                longPath.c_str());
  EXPECT_EQ(ClickTwice("sub"), std::vector<int>{650});
  EXPECT_EQ(launcherState.currentFolder, longPath);
  EXPECT_EQ(launcherState.relistPending, 0);
}

// Through the main loop: a right click on a folder row selects it, a second one opens it and
// the next pass shows the new folder's names.
TEST_F(BrowseTest, RightClickingAFolderRowTwiceOpensIt) {
  MakeFile("photos/a.txt");
  MakeFile("photos/b.txt");
  MakeFile("z.txt");
  ASSERT_TRUE(StartUp());
  PassHolding({});
  const int slot = SlotOf("photos");
  ASSERT_NE(slot, 0);
  int rowX = -1, rowY = -1;
  for (int y = 0; y < screenPlanes.height && rowX < 0; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      if (PickAt(x, y) == kListRowIdBase + slot) {
        rowX = x;
        rowY = y;
        break;
      }
    }
  }
  ASSERT_GE(rowX, 0);
  PointAt(rowX, rowY);
  scripted::ClearPauses();

  PassHolding({kKeyRightButton});
  EXPECT_EQ(launcherState.selectedEntry, slot);
  EXPECT_EQ(scripted::Pauses(), std::vector<int>{480});

  PassHolding({kKeyRightButton});
  EXPECT_EQ(launcherState.currentFolder,
            std::string(launcherState.startDirectory) + NativePath("/photos/"));
  EXPECT_EQ(launcherState.relistPending, 0);
  PassHolding({});
  EXPECT_EQ(ListedNames(), ListingOrder(folder_ / "photos"));
  EXPECT_NE(PickAt(10, screenPlanes.height - 35), 0);
  RunExitSteps();
}

// R lists the browsed folder again at the end of the pass: a file made meanwhile appears.
TEST_F(BrowseTest, ReListKeyPicksUpNewEntries) {
  MakeFile("first.txt");
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(SlotOf("later.txt"), 0);
  MakeFile("later.txt");
  PassHolding({});
  EXPECT_EQ(SlotOf("later.txt"), 0);
  PassHolding({platform::kKeyR});
  EXPECT_EQ(ListedNames(), ListingOrder(folder_));
  EXPECT_NE(SlotOf("later.txt"), 0);
  EXPECT_EQ(WorkingDirectory(), start_);
  RunExitSteps();
}

}  // namespace
