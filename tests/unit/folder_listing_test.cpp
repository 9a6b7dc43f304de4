// Listing the browsed folder into the entry table: order, limit, kinds, bounds, and the
// working directory around it.
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/folder_navigation.h"
#include "browse_fixture.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;

void SetCurrentFolder(const std::string& path) {
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                path.c_str());
}

TEST_F(BrowseTest, SubFolderListsItsNamesWithDotsInListingOrder) {
  for (int i = 0; i < 10; ++i) MakeFile("media/file" + std::to_string(i) + ".txt");
  std::strcpy(entryTable.names[0], "slot zero");
  SetCurrentFolder(start_ + NativePath("/media/"));

  RelistFolder();

  EXPECT_EQ(entryTable.count, 12);
  EXPECT_EQ(ListedNames(), ListingOrder(folder_ / "media"));
  EXPECT_NE(SlotOf("."), 0);
  EXPECT_NE(SlotOf(".."), 0);
  EXPECT_STREQ(entryTable.names[0], "slot zero");
  EXPECT_EQ(WorkingDirectory(), start_);
}

// A listing begun ahead (before the pause that comes before the grid's drawing) is the one the
// next RelistFolder installs when it is of the same folder, which is then read once; for
// another folder it is dropped and that folder is read.
TEST_F(BrowseTest, AListingBegunAheadIsTakenOverOnlyForTheSameFolder) {
  MakeFile("media/a.txt");
  MakeFile("other/b.txt");
  struct Case {
    const char* what;
    const char* aheadOf;
    const char* listed;
  } cases[] = {{"the same folder", "media", "media"}, {"another folder since", "media", "other"}};
  for (const Case& c : cases) {
    SetCurrentFolder(start_ + NativePath("/") + c.aheadOf);
    scripted::ClearMetadataCalls();
    ListFolderAhead();
    SetCurrentFolder(start_ + NativePath("/") + c.listed);
    RelistFolder();
    EXPECT_EQ(ListedNames(), ListingOrder(folder_ / c.listed)) << c.what;
    if (std::strcmp(c.aheadOf, c.listed) == 0) {
      EXPECT_EQ(scripted::MetadataCalls(platform::MetadataCall::folderListing).size(), 1u);
    }
  }
}

TEST_F(BrowseTest, ListingStopsAt2999EntriesInListingOrder) {
  for (int i = 0; i < 3500; ++i) MakeFile("many/f" + std::to_string(i));
  SetCurrentFolder(start_ + NativePath("/many"));

  RelistFolder();

  ASSERT_EQ(entryTable.count, kMaxEntries);
  std::vector<std::string> expected = ListingOrder(folder_ / "many");
  expected.resize(kMaxEntries);
  EXPECT_EQ(ListedNames(), expected);
  EXPECT_EQ(WorkingDirectory(), start_);
}

// FIFOs, sockets, links and permission bits are POSIX things; the Windows build tests the
// attribute rule instead.
#ifndef _WIN32
// Kind 0 only for a folder that can be entered; everything else, including what listing
// must never open or follow (FIFO, socket, link loop), is kind 1 and the listing returns.
TEST_F(BrowseTest, OnlyPlainFoldersHaveKindZero) {
  MakeFolder("tree/plain");
  MakeFolder("tree/.hidden");
  MakeFolder("tree/readonly");
  fs::permissions(folder_ / "tree/readonly",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  MakeFile("tree/file.txt");
  MakeFile("tree/.hiddenfile");
  fs::create_directory_symlink(folder_ / "tree/plain", folder_ / "tree/link");
  fs::create_symlink("loop", folder_ / "tree/loop");
  ASSERT_EQ(mkfifo((folder_ / "tree/fifo").c_str(), 0666), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder_ / "tree/sock").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  SetCurrentFolder(start_ + NativePath("/tree/"));

  scripted::ClearMetadataCalls();
  RelistFolder();
  close(sock);

  // Only what the folder reading says may be a plain folder is looked up on its own: a
  // directory that is not hidden (and, where a file system does not tell, anything).
  const std::vector<std::string> lookedUp =
      scripted::MetadataCalls(platform::MetadataCall::entryLookup);
  const struct {
    const char* name;
    int kind;
    bool lookedUp;
  } expected[] = {
      {".", kEntryFolder, true},           {"..", kEntryFolder, true},
      {"plain", kEntryFolder, true},       {".hidden", kEntryOther, false},
      {"readonly", kEntryOther, true},     {"file.txt", kEntryOther, false},
      {".hiddenfile", kEntryOther, false}, {"link", kEntryOther, false},
      {"loop", kEntryOther, false},        {"fifo", kEntryOther, false},
      {"sock", kEntryOther, false},
  };
  EXPECT_EQ(entryTable.count, static_cast<int>(std::size(expected)));
  std::size_t lookUps = 0;
  for (const auto& entry : expected) {
    const int slot = SlotOf(entry.name);
    ASSERT_NE(slot, 0) << entry.name;
    EXPECT_EQ(entryTable.kinds[slot], entry.kind) << entry.name;
    const bool made = std::find(lookedUp.begin(), lookedUp.end(), entry.name) != lookedUp.end();
    EXPECT_EQ(made, entry.lookedUp) << entry.name;
    lookUps += entry.lookedUp ? 1 : 0;
  }
  EXPECT_EQ(lookedUp.size(), lookUps);
  EXPECT_EQ(scripted::MetadataCalls(platform::MetadataCall::folderListing).size(), 1u);
}
#else
// Kind 0 only for a folder whose attributes are exactly FILE_ATTRIBUTE_DIRECTORY: a hidden or
// system folder is kind 1, like every file. (A read-only folder would be too, but Wine, where
// these tests run, keeps no read-only attribute on folders.)
TEST_F(BrowseTest, OnlyPlainFoldersHaveKindZero) {
  MakeFolder("tree/plain");
  MakeFolder("tree/hidden");
  MakeFolder("tree/system");
  MakeFile("tree/file.txt");
  const std::string tree = (folder_ / "tree").string();
  ASSERT_NE(SetFileAttributesA((tree + "\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_NE(SetFileAttributesA((tree + "\\system").c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  SetCurrentFolder(start_ + NativePath("/tree/"));

  RelistFolder();

  const struct {
    const char* name;
    int kind;
  } expected[] = {
      {".", kEntryFolder},     {"..", kEntryFolder},    {"plain", kEntryFolder},
      {"hidden", kEntryOther}, {"system", kEntryOther}, {"file.txt", kEntryOther},
  };
  EXPECT_EQ(entryTable.count, static_cast<int>(std::size(expected)));
  for (const auto& entry : expected) {
    const int slot = SlotOf(entry.name);
    ASSERT_NE(slot, 0) << entry.name;
    EXPECT_EQ(entryTable.kinds[slot], entry.kind) << entry.name;
  }
  for (const char* name : {"hidden", "system"}) {
    SetFileAttributesA((tree + "\\" + name).c_str(), FILE_ATTRIBUTE_DIRECTORY);
  }
}
#endif

TEST_F(BrowseTest, LongestNameIsStoredWholeAndTerminated) {
  const std::string longest(255, 'n');
  MakeFile("long/" + longest);
  std::memset(entryTable.names.get(), '#', sizeof(char) * kEntryNameSize * 4);
  SetCurrentFolder(start_ + NativePath("/long"));

  RelistFolder();

  ASSERT_NE(SlotOf(longest), 0);
  const char* stored = entryTable.names[SlotOf(longest)];
  EXPECT_EQ(std::strlen(stored), 255u);
}

// A folder that cannot be made current lists the start directory while currentFolder keeps
// the new path; ".." then leads back to where the user came from.
TEST_F(BrowseTest, UnopenableFolderListsTheStartDirectory) {
  MakeFile("start.txt");
  MakeFile("media/inside.txt");
  const std::string cases[] = {
      start_ + NativePath("/media/removed/"),     // gone meanwhile
      start_ + NativePath("/media/inside.txt/"),  // a file where a folder should be
  };
  for (const std::string& path : cases) {
    SetCurrentFolder(path);
    RelistFolder();
    EXPECT_EQ(ListedNames(), ListingOrder(folder_)) << path;
    EXPECT_STREQ(launcherState.currentFolder, path.c_str());
    EXPECT_EQ(WorkingDirectory(), start_);

    const int up = SlotOf("..");
    ASSERT_NE(up, 0);
    launcherState.selectedEntry = up;
    ClickListRow(up);
    EXPECT_STREQ(launcherState.currentFolder, (start_ + NativePath("/media/")).c_str()) << path;
    EXPECT_NE(SlotOf("inside.txt"), 0) << path;
  }
}

TEST_F(BrowseTest, EmptyOrUnreadableListingGivesCountZero) {
  MakeFile("x");
  RelistFolder();
  ASSERT_GT(entryTable.count, 0);
  // The start directory itself gone: neither the new folder nor the start can be listed.
  if (platform::PathSeparator() == '\\') {
    GTEST_SKIP() << "Windows does not let the working directory be removed";
  }
  SetCurrentFolder(start_ + NativePath("/missing/"));
  fs::remove_all(folder_);
  RelistFolder();
  EXPECT_EQ(entryTable.count, 0);
}

// ".." is the folder above, looked up on its own: a folder that is not plain itself (read-only
// on Linux, hidden on Windows, where Wine keeps no read-only folders) still leads back up.
TEST_F(BrowseTest, DotDotIsLookedUpAsTheFolderAbove) {
  MakeFolder("tree/closed");
  MakeFile("tree/closed/inside.txt");
  const fs::path closed = folder_ / "tree" / "closed";
#ifdef _WIN32
  ASSERT_NE(SetFileAttributesA(closed.string().c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
#else
  fs::permissions(closed, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
#endif
  SetCurrentFolder(closed.string() + NativePath("/"));
  RelistFolder();
  ASSERT_NE(SlotOf("inside.txt"), 0) << "the folder itself was listed";
  ASSERT_NE(SlotOf(".."), 0);
  EXPECT_EQ(entryTable.kinds[SlotOf("..")], kEntryFolder);
#ifdef _WIN32
  SetFileAttributesA(closed.string().c_str(), FILE_ATTRIBUTE_DIRECTORY);
#else
  fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
#endif
}

#ifndef _WIN32
// A folder that may be passed into but not read is not entered, as on Windows: the start
// directory is listed instead, and its ".." leads back up.
TEST_F(BrowseTest, AFolderThatCannotBeReadIsNotEntered) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  MakeFile("start.txt");
  MakeFile("media/locked/secret.txt");
  const fs::path locked = folder_ / "media" / "locked";
  fs::permissions(locked, fs::perms::owner_exec);
  SetCurrentFolder(locked.string() + "/");
  RelistFolder();
  EXPECT_EQ(ListedNames(), ListingOrder(folder_));
  EXPECT_STREQ(ListedFolder(), start_.c_str());
  fs::permissions(locked, fs::perms::owner_all);
}
#endif

}  // namespace
