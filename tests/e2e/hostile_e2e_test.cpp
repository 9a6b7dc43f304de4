// hostile_e2e_test.cpp — the launcher's sanitizer build against folders made to hurt it, and
// against its X server going away.
//
// Built and run in the sanitizer tree only, on the shared end-to-end fixture. As root (as in
// CI) the launcher runs as "nobody" through setpriv, so that folders without permissions
// really refuse it; otherwise it runs as the user, who gets the same refusals. A step
// answers when the window shows what it must within kStepLimit (polled); the run ends by
// Escape with status 0, the log holds no sanitizer report, and the checksum of the whole tree
// (names, kinds, sizes, times, modes, link targets, contents) is the same before and after.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "expected_marks.h"
#include "launcher_window.h"
#include "picture_files.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "test_folder.h"
#include "x_driver.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The start-up window: half the 1920 × 1080 desktop at zoom 2.
const LogicalScreen& kScreen = kHalfDesktop;
constexpr auto kStepLimit = 30s;  // sanitizer build on a shared machine
constexpr int kBigFolderEntries = 3500;
constexpr int kMaxListed = 2999;
// List rows: 60 a column, 8 pixels apart from 26 below the top; columns 180 apart.
constexpr int kRowsPerColumn = 60;
constexpr unsigned kYellow = 0xFFFF00, kGreen = 0x00FF00, kRed = 0xFF0000, kWhite = 0xFFFFFF;
// Long enough for a pass to see the button, shorter than the shortest pause after a click.
// Where the pointer waits between clicks: on no element of any view.
constexpr int kRestX = 900, kRestY = 40;

// ---- The tree ----

void WriteText(const fs::path& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A BMP header that claims 20000 × 20000 pixels of 24 bits, and a few bytes of them.
std::vector<std::uint8_t> HugeBmpHeader() {
  std::vector<std::uint8_t> bytes(54 + 64, 0x5A);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54 + 20000u * 20000u * 3);
  put32(10, 54);
  put32(14, 40);
  put32(18, 20000);
  put32(22, 20000);
  bytes[26] = 1;
  bytes[27] = 0;
  bytes[28] = 24;
  bytes[29] = 0;
  put32(30, 0);
  return bytes;
}

// A 1 × 1 PNG, for a file that is a picture but not one the launcher decodes.
const std::vector<std::uint8_t> kTinyPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
    0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
    0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TestPicture Coloured(int seed) {
  return MakePicture(8, 8, [seed](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(40 + 20 * x), static_cast<std::uint8_t>(30 * seed),
               static_cast<std::uint8_t>(60 + 10 * y)};
  });
}

void MakeSocketFile(const fs::path& path) {
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(socketFd);  // the socket file stays, with nobody listening
}

// The picture-named traps: special files, links, broken and lying pictures, odd names.
void MakePictureTraps(const fs::path& folder) {
  ASSERT_EQ(mkfifo((folder / "x.jpg").c_str(), 0644), 0);
  MakeSocketFile(folder / "s.bmp");
  fs::create_directory(folder / "y.jpg");
  fs::create_symlink("self.jpg", folder / "self.jpg");
  fs::create_symlink("nowhere.bmp", folder / "gone.bmp");
  WriteBytes(folder / "huge.bmp", HugeBmpHeader());
  std::vector<std::uint8_t> jpeg = EncodeJpeg(Coloured(1), JpegKind::baseline420);
  jpeg.resize(jpeg.size() / 2);
  WriteBytes(folder / "cut.jpg", jpeg);
  WriteBytes(folder / "empty.jpg", {});
  WriteBytes(folder / "png.jpg", kTinyPng);
  WriteJpeg(folder / (std::string(251, 'n') + ".jpg"), Coloured(2), JpegKind::baseline444);
  WriteText(folder / "caf\xC3\xA9_\xE5\x86\x99\xE7\x9C\x9F.jpg", "not a picture");
  WriteText(folder / "ctl_\x01\x1B[31m_\t_\n.bmp", "not a picture either");
}

// The start directory: folders to enter, folders that refuse, links, and two folders of
// traps, "big" with 3500 entries in all and "pictures" small enough for one grid page.
struct HostileTree {
  fs::path root;
  std::vector<std::string> validPictures;  // in "pictures"

  void Build() {
    root = MakeTemporaryFolder("tundralux-hostile");
    ASSERT_FALSE(root.empty());
    fs::permissions(root, fs::perms(0755));
    const fs::path big = root / "big";
    fs::create_directory(big);
    MakePictureTraps(big);
    WriteJpeg(big / "good.jpg", Coloured(3), JpegKind::progressive);
    WriteBmp(big / "good.bmp", Coloured(4), 24, false);
    fs::create_symlink("loopB", big / "loopA");
    fs::create_symlink("loopA", big / "loopB");
    int present = static_cast<int>(std::distance(fs::directory_iterator(big), {}));
    for (int n = 0; present < kBigFolderEntries; ++n, ++present) {
      char name[32];
      std::snprintf(name, sizeof name, "entry_%04d.txt", n);
      WriteText(big / name, name);
    }

    const fs::path pictures = root / "pictures";
    fs::create_directory(pictures);
    MakePictureTraps(pictures);
    WriteJpeg(pictures / "good1.jpg", Coloured(5), JpegKind::baseline420);
    WriteBmp(pictures / "good2.bmp", Coloured(6), 24, true);
    validPictures = {"good1.jpg", "good2.bmp", std::string(251, 'n') + ".jpg"};

    fs::create_directories(root / "sub" / "deeper");
    WriteText(root / "sub" / "note.txt", "hello");
    fs::create_directory(root / "y.jpg");
    fs::create_symlink("loopB", root / "loopA");
    fs::create_symlink("loopA", root / "loopB");
    fs::create_symlink("nowhere", root / "gone");
    // No permission at all: not a plain folder, never entered.
    fs::create_directory(root / "locked");
    WriteText(root / "locked" / "secret.txt", "secret");
    // Writable but neither readable nor searchable: a plain folder that cannot be made current.
    fs::create_directory(root / "writeonly");
    WriteText(root / "writeonly" / "hidden.txt", "hidden");
    for (const fs::path& folder : {big, pictures, root / "sub", root / "sub" / "deeper",
                                   root / "y.jpg", big / "y.jpg", pictures / "y.jpg"}) {
      fs::permissions(folder, fs::perms(0755));
    }
    fs::permissions(root / "locked", fs::perms::none);
    fs::permissions(root / "writeonly", fs::perms(0222));
  }

  ~HostileTree() {
    if (root.empty()) return;
    std::error_code ignored;
    for (const char* folder : {"locked", "writeonly"}) {
      fs::permissions(root / folder, fs::perms::owner_all, ignored);
    }
    fs::remove_all(root, ignored);
  }
};

// FNV-1a over everything that says what the tree holds, read without following links.
struct TreeDigest {
  std::uint64_t hash = 1469598103934665603ull;
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  }
  void AddText(const std::string& text) { Add(text.data(), text.size() + 1); }
};

void DigestEntry(const fs::path& path, TreeDigest& digest) {
  struct stat info {};
  digest.AddText(path.string());
  if (lstat(path.c_str(), &info) != 0) return digest.AddText("unreadable");
  const std::int64_t fields[] = {info.st_mode,         info.st_size,        info.st_mtim.tv_sec,
                                 info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
  digest.Add(fields, sizeof fields);
  if (S_ISLNK(info.st_mode)) {
    digest.AddText(fs::read_symlink(path).string());
  } else if (S_ISREG(info.st_mode)) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    digest.Add(bytes.data(), bytes.size());
  } else if (S_ISDIR(info.st_mode)) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) DigestEntry(path / name, digest);
  }
}

std::uint64_t TreeChecksum(const fs::path& root) {
  TreeDigest digest;
  DigestEntry(root, digest);
  return digest.hash;
}

// A folder's entries in the order the launcher lists them ("." and ".." included), at most
// as many as its table holds; element 0 stands for the unused slot.
std::vector<std::string> ListingOrder(const fs::path& folder) {
  std::vector<std::string> names{""};
  platform::ListFolderEntries(
      folder.c_str(),
      [&names](const platform::FolderEntry& entry) {
        names.emplace_back(entry.name);
        return true;
      },
      kMaxListed);
  return names;
}

int EntryOf(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

// ---- Driving the window ----

class HostileFixture : public LauncherWindowTest {
 protected:
  void TearDown() override {
    LauncherWindowTest::TearDown();
    std::error_code ignored;
    if (!binaryFolder_.empty()) fs::remove_all(binaryFolder_, ignored);
  }

  // Starts the launcher in folder with the sanitizers' reports fatal; as root, as the
  // unprivileged user "nobody", from a copy that user can reach (the build tree may lie in a
  // folder closed to others).
  void LaunchIn(const fs::path& folder, const std::string& display = serverDisplay) {
    if (geteuid() == 0) {
      binaryFolder_ = MakeTemporaryFolder("tundralux-binary");
      ASSERT_FALSE(binaryFolder_.empty());
      fs::permissions(binaryFolder_, fs::perms(0755));
      const fs::path binary = binaryFolder_ / "tundralux";
      fs::copy_file(TUNDRALUX_BINARY, binary);
      fs::permissions(binary, fs::perms(0755));
      command_ = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                  binary.string()};
    }
    launchFolder_ = folder;
    Launch({{"DISPLAY", display},
            {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
            {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"}});
  }

  bool WaitToShow(const std::vector<MarkPixel>& marks) {
    return LauncherWindowTest::WaitToShow(kScreen, marks, kStepLimit);
  }

  bool WaitForText(int x, int y, const std::string& text, unsigned colour) {
    return WaitToShow(TextMarks(kScreen, x, y, text, colour));
  }

  // Right-clicks at (x, y) until the window shows the marks. The launcher polls the button
  // once a pass and pauses at least 350 ms after acting on a click before it shows the
  // result, so the button is held for a pass but released within that pause; a click that
  // fell between two polls (a slow pass) is made again, held longer.
  bool ClickUntil(int x, int y, const std::vector<MarkPixel>& marks) {
    for (const auto hold : {150ms, 250ms, 340ms}) {
      PointAtLogical(kScreen, x, y);
      std::this_thread::sleep_for(50ms);
      driver_->SetButton(3, true);
      std::this_thread::sleep_for(hold);
      driver_->SetButton(3, false);
      // Out of the way, so that the crosshair covers nothing a check reads.
      PointAtLogical(kScreen, kRestX, kRestY);
      if (LauncherWindowTest::WaitToShow(kScreen, marks, 8s)) return true;
    }
    return WaitToShow(marks);
  }

  // The THUMBNAILS button switches between the list and the grid.
  bool ToggleViewUntil(const std::vector<MarkPixel>& marks) {
    return ClickUntil(262, kScreen.height - 15, marks);
  }

  // The list row of entry k with the list scrolled to its start.
  static std::pair<int, int> RowOf(int k) {
    const int index = k - 1;
    return {180 * (index / kRowsPerColumn) + 10,
            kScreen.height - 26 - 8 * (index % kRowsPerColumn + 1)};
  }

  // Entry k on the first list row (the list scrolled to it), in its colour: red when
  // selected, yellow for a plain folder, green for anything else.
  std::vector<MarkPixel> TopRow(int k, bool selected) {
    const auto [x, y] = RowOf(1);
    unsigned colour = kGreen;
    struct stat info {};
    const std::string& name = names_[k];
    const bool hidden = name[0] == '.' && name != "." && name != "..";
    if (lstat((listedFolder_ / name).c_str(), &info) == 0 && S_ISDIR(info.st_mode) && !hidden &&
        (info.st_mode & 0222) != 0) {
      colour = kYellow;
    }
    return TextMarks(kScreen, x, y, name, selected ? kRed : colour);
  }

  // The caption under the title: the browsed folder.
  bool WaitForCaption(const std::string& folder) {
    return WaitForText(12, kScreen.height - 21, folder, kYellow);
  }

  // Selects entry k of the list (it turns red) unless it is selected, then clicks it again
  // until the window shows the marks.
  void OpenRow(int k, const std::vector<MarkPixel>& marks) {
    ASSERT_GT(k, 0);
    const auto [x, y] = RowOf(k);
    if (k != selected_) {
      ASSERT_TRUE(ClickUntil(x, y - 4, TextMarks(kScreen, x, y, names_[k], kRed)))
          << "row " << k << " not selected";
      selected_ = k;
    }
    ASSERT_TRUE(ClickUntil(x, y - 4, marks));
  }

  std::vector<MarkPixel> Caption(const std::string& folder) {
    return TextMarks(kScreen, 12, kScreen.height - 21, folder, kYellow);
  }

  void EnterFolder(const fs::path& parent, const std::string& name) {
    SCOPED_TRACE("entering " + name);
    ASSERT_NO_FATAL_FAILURE(
        OpenRow(EntryOf(names_, name), Caption((parent / name).string() + "/")));
    // A folder that cannot be made current lists the start directory instead.
    selected_ = 1;
    names_ = ListingOrder(refused_ ? startDirectory_ : parent / name);
    listedFolder_ = refused_ ? startDirectory_ : parent / name;
  }

  void LeaveFolder(const fs::path& parent) {
    SCOPED_TRACE("leaving to " + parent.string());
    ASSERT_NO_FATAL_FAILURE(OpenRow(EntryOf(names_, ".."), Caption(parent.string() + "/")));
    selected_ = 1;
    names_ = ListingOrder(parent);
    listedFolder_ = parent;
  }

  // Holds the keys until the window shows the marks.
  bool HoldUntil(std::initializer_list<unsigned long> keysyms,
                 const std::vector<MarkPixel>& marks) {
    std::vector<std::unique_ptr<HeldKey>> held;
    for (const unsigned long keysym : keysyms) {
      held.push_back(std::make_unique<HeldKey>(*driver_, keysym));
    }
    return LauncherWindowTest::WaitToShow(kScreen, marks, 240s);
  }

  // The first cell's label in the grid: the first 37 characters of its entry's name.
  std::vector<MarkPixel> FirstCellLabel(int k) {
    const std::string& name = names_[k];
    return TextMarks(kScreen, 16, kScreen.height - 140 - 31 + 136,
                     name.substr(0, platform::Utf8PrefixBytes(name, 37, name.size())), kWhite);
  }

  fs::path binaryFolder_;
  fs::path startDirectory_;
  std::vector<std::string> names_;  // the listing the launcher shows, in its order
  fs::path listedFolder_;           // the folder that listing is of
  int selected_ = 1;                // the launcher's selected entry
  bool refused_ = false;            // the folder entered last could not be made current
};

void ExpectNoSanitizerReport(const std::string& log) {
  for (const char* report :
       {"AddressSanitizer", "LeakSanitizer", "runtime error", "UndefinedBehaviorSanitizer"}) {
    EXPECT_EQ(log.find(report), std::string::npos) << report << " in the log:\n" << log;
  }
}

// The big folder: listed (first 2999 of 3500), scrolled to its last entry, and paged through
// every grid page by the held page key (the page in view is read from the first cell's
// label). Right-clicking all ~2999 cells would take the better part of an hour with the
// pauses after each click; every cell of the "pictures" folder, which holds the same traps,
// is right-clicked instead: its pictures open in the viewer and its traps do not.
TEST_F(HostileFixture, BrowsesPagesAndOpensEverythingWithoutCrashOrWrite) {
  HostileTree tree;
  ASSERT_NO_FATAL_FAILURE(tree.Build());
  const std::uint64_t before = TreeChecksum(tree.root);
  startDirectory_ = tree.root;
  listedFolder_ = tree.root;
  names_ = ListingOrder(tree.root);

  PointAtLogical(kScreen, kRestX, kRestY);
  LaunchIn(tree.root);
  ASSERT_TRUE(WaitForCaption(tree.root.string())) << "no first frame";

  // The big folder.
  ASSERT_NO_FATAL_FAILURE(EnterFolder(tree.root, "big"));
  ASSERT_EQ(static_cast<int>(names_.size()) - 1, kMaxListed);
  {
    SCOPED_TRACE("scrolling to the end");
    ASSERT_TRUE(HoldUntil({XK_Shift_L, XK_period}, TopRow(kMaxListed, false)));
    ASSERT_TRUE(HoldUntil({XK_Shift_L, XK_comma}, TopRow(1, true)));
  }
  {
    SCOPED_TRACE("paging the grid");
    ASSERT_TRUE(ToggleViewUntil(FirstCellLabel(1)));
    ASSERT_TRUE(HoldUntil({XK_bracketright}, FirstCellLabel(kMaxListed)));
    selected_ = kMaxListed;
    // The grid selected its first entry, the last one.
    ASSERT_TRUE(ToggleViewUntil(TopRow(1, false)));
  }
  ASSERT_NO_FATAL_FAILURE(LeaveFolder(tree.root));

  // Every cell of the pictures folder.
  ASSERT_NO_FATAL_FAILURE(EnterFolder(tree.root, "pictures"));
  ASSERT_LE(static_cast<int>(names_.size()) - 1, 18);
  ASSERT_TRUE(ToggleViewUntil(FirstCellLabel(1)));
  for (int k = 1; k < static_cast<int>(names_.size()); ++k) {
    SCOPED_TRACE("cell of " + names_[k]);
    const int x = 140 * ((k - 1) % 6) + 10;
    const int y = kScreen.height - 140 * ((k - 1) / 6) - 140 - 31;
    const bool valid = std::find(tree.validPictures.begin(), tree.validPictures.end(), names_[k]) !=
                       tree.validPictures.end();
    if (valid) {
      // The viewer, with the picture's size under its name; a click anywhere goes back.
      ASSERT_TRUE(
          ClickUntil(x + 30, y + 30, TextMarks(kScreen, 12, kScreen.height - 30, "8x8", kYellow)));
      ASSERT_TRUE(ClickUntil(480, 200, FirstCellLabel(1)));
    } else {
      // No thumbnail there: the click falls through to the list view.
      ASSERT_TRUE(ClickUntil(x + 30, y + 30, TopRow(1, true)));
      ASSERT_TRUE(ToggleViewUntil(FirstCellLabel(1)));
    }
  }
  ASSERT_TRUE(ToggleViewUntil(TopRow(1, true)));
  ASSERT_NO_FATAL_FAILURE(LeaveFolder(tree.root));

  // The remaining folders, the one that cannot be made current among them.
  for (const char* name : {"sub", "y.jpg", "writeonly"}) {
    // Refuses the launcher: it runs as "nobody" under root, else as the folder's owner,
    // who has no read or search right either.
    refused_ = std::string(name) == "writeonly";
    ASSERT_NO_FATAL_FAILURE(EnterFolder(tree.root, name));
    ASSERT_NO_FATAL_FAILURE(LeaveFolder(tree.root));
    refused_ = false;
  }
  // The folder without permissions is not a plain folder: two clicks only select it and
  // ask for the player, which is not there.
  ASSERT_NO_FATAL_FAILURE(OpenRow(EntryOf(names_, "locked"), Caption(tree.root.string() + "/")));

  {
    HeldKey escape(*driver_, XK_Escape);
    const std::optional<int> status = program_->WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "the launcher did not end";
    EXPECT_EQ(*status, 0);
  }
  ExpectNoSanitizerReport(ReadText(logPath_));
  EXPECT_EQ(TreeChecksum(tree.root), before) << "the launcher changed the tree";
}

// Escape while idle workers decode the next page in the background: an 18-megapixel
// progressive JPEG, which takes seconds in this build. The decode is cancelled, the workers
// end, and the launcher exits with status 0 and no sanitizer report; the time it took is
// printed.
TEST_F(HostileFixture, EscapeWhileTheNextPageIsDecodedInTheBackground) {
  fs::permissions(folder_, fs::perms(0755));
  // 17 small pictures; with "." and ".." they fill the first page of 18 cells.
  for (int n = 0; n < 17; ++n) {
    WriteJpeg(folder_ / ("p" + std::to_string(10 + n) + ".jpg"), Coloured(n % 8),
              JpegKind::baseline420);
  }
  WriteJpeg(folder_ / "next.jpg", Coloured(3), JpegKind::baseline420);
  names_ = ListingOrder(folder_);
  ASSERT_EQ(names_.size(), 21u);
  // The entry the listing puts last (on the second page) becomes the big picture; rewriting
  // its bytes keeps the listing's order.
  WriteJpeg(folder_ / names_.back(),
            MakePicture(6000, 3000,
                        [](int x, int y) {
                          return Rgb{static_cast<std::uint8_t>(x / 24),
                                     static_cast<std::uint8_t>(y / 12),
                                     static_cast<std::uint8_t>((x + y) % 251)};
                        }),
            JpegKind::progressive);
  for (const fs::path& entry : fs::directory_iterator(folder_)) {
    fs::permissions(entry, fs::perms(0644));
  }
  startDirectory_ = listedFolder_ = folder_;
  PointAtLogical(kScreen, kRestX, kRestY);
  LaunchIn(folder_);
  ASSERT_TRUE(WaitForCaption(folder_.string())) << "no first frame";
  ASSERT_TRUE(ToggleViewUntil(FirstCellLabel(1)));
  const auto pressed = std::chrono::steady_clock::now();
  {
    HeldKey escape(*driver_, XK_Escape);
    const std::optional<int> status = program_->WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "the launcher did not end";
    EXPECT_EQ(*status, 0);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - pressed);
  std::printf("Escape during the background decode: the launcher ended after %lld ms\n",
              static_cast<long long>(took.count()));
  ExpectNoSanitizerReport(ReadText(logPath_));
}

// The X server ends under the running launcher: it must end promptly, with a message and a
// non-zero status, not hang or spin on a dead connection.
TEST_F(HostileFixture, LostDisplayEndsPromptlyWithStatusOneAndAMessage) {
  // A server of this test's own, to be ended under the launcher.
  auto server = std::make_unique<XvfbServer>((ArtifactFolder() / "xvfb.lost.log").string());
  ASSERT_FALSE(server->DisplayName().empty()) << "Xvfb did not start";
  driver_ = std::make_unique<XDriver>(server->DisplayName());
  ASSERT_NE(driver_->display(), nullptr);
  fs::permissions(folder_, fs::perms(0755));
  LaunchIn(folder_, server->DisplayName());
  ASSERT_TRUE(WaitForCaption(folder_.string())) << "no first frame";
  driver_.reset();  // the test's own connection goes first
  server.reset();   // ends the X server and waits for it
  const std::optional<int> status = program_->WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "the launcher went on without its display";
  EXPECT_EQ(*status, 1);
  const std::string log = ReadText(logPath_);
  EXPECT_NE(log.find("tundralux: lost the connection to the X display"), std::string::npos) << log;
  ExpectNoSanitizerReport(log);
}

}  // namespace
}  // namespace e2e
