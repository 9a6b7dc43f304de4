// The thumbnail grid: page geometry, reduced pictures and their ids, paging and the click.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/folder_navigation.h"
#include "browse/list_view.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "launcher/external_programs.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/wtf8.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFF;

class ThumbnailGridTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    GivePictureBuffer();
    BrowseFolder(folder_);
    UseScreen(960, 540, 140);
    state.firstThumbnail = 1;
  }

  static void UseScreen(int width, int height, int cell) {
    ResizeScreenPlanes(width, height);
    screenPlanes.zoom = 1;
    launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = cell;
  }

  // Draws the page, then waits for the prefetch it asked for, which looks the files up on the
  // workers: a test that changes a file next must not race them (Windows opens a file to look
  // it up, and a file open there cannot be removed).
  static void Redraw() {
    launcherState.thumbnailsPending = 1;
    DrawThumbnailGrid();
    ThumbnailWorkers().WaitUntilIdle();
  }

  void MakeFiles(int n, const char* extension) {
    for (int i = 0; i < n; ++i) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "f" + string.
      std::string name = "f";
      name += std::to_string(100 + i);
      name += extension;
      WriteBytes(folder_ / name, {'x'});
    }
  }

  // Lower-left corner of the cell that entry k has on the current page.
  static std::pair<int, int> CellOf(int k, int columns) {
    const int slot = k - launcherState.firstThumbnail;
    const int cell = launcherState.thumbnailCellWidth;
    return {cell * (slot % columns) + 10,
            screenPlanes.height - cell * (slot / columns) - cell - 31};
  }

  // The pixels that carry id: their bounding box, or all -1 when there are none.
  static std::array<int, 4> IdBox(int id) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < screenPlanes.height; ++y) {
      for (int x = 0; x < screenPlanes.width; ++x) {
        if (PickAt(x, y) != id) continue;
        if (box[0] < 0) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }

  static std::set<int> IdsOnScreen() {
    std::set<int> ids;
    for (int y = 0; y < screenPlanes.height; ++y) {
      for (int x = 0; x < screenPlanes.width; ++x) ids.insert(PickAt(x, y));
    }
    return ids;
  }

  LauncherState& state = launcherState;
};

TEST_F(ThumbnailGridTest, PagesFollowTheScreenAndCellSize) {
  struct Case {
    int width, height, cell, columns, rows;
  } cases[] = {
      {320, 240, 140, 2, 1},
      {960, 540, 140, 6, 3},
      {1280, 960, 200, 6, 4},
      {1920, 1080, 200, 9, 5},
  };
  MakeFiles(50, ".txt");  // 52 entries with "." and "..": more than any page
  ListLikeTheLauncher();
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    UseScreen(c.width, c.height, c.cell);
    state.firstThumbnail = 1;
    Redraw();
    for (int k = 1; k <= c.columns * c.rows; ++k) {
      const auto [x, y] = CellOf(k, c.columns);
      EXPECT_EQ(PixelAt(x, y), kWhite) << what << " cell of entry " << k;
      EXPECT_EQ(PixelAt(x + c.cell + 1, y + c.cell + 1), kWhite) << what << " entry " << k;
      EXPECT_EQ(PixelAt(x + 1, y + 1), kWhite) << what << " entry " << k;
    }
    // Nothing beyond the page: no further column, no further row.
    const int nextColumnX = c.cell * c.columns + 10;
    if (nextColumnX + 20 < c.width) {
      EXPECT_NE(PixelAt(nextColumnX + 20, CellOf(1, c.columns).second), kWhite) << what;
    }
    const int nextRowY = c.height - c.cell * c.rows - c.cell - 31;
    if (nextRowY >= 0) {
      EXPECT_NE(PixelAt(10, nextRowY), kWhite) << what;
    }
    EXPECT_EQ(state.selectedEntry, 1);
    NextThumbnailPage();
    EXPECT_EQ(state.firstThumbnail, 1 + c.columns * c.rows) << what;
  }
  // The worked example: two cells at x = 10 and 150, both standing on y = 69.
  UseScreen(320, 240, 140);
  state.firstThumbnail = 1;
  Redraw();
  EXPECT_EQ(PixelAt(10, 69), kWhite);
  EXPECT_EQ(PixelAt(150, 69), kWhite);
}

TEST_F(ThumbnailGridTest, ReducedPicturesHaveTheWorkedSampleCounts) {
  // Colour tells the source pixel: red = x mod 256, green = y mod 256, blue = the high bits.
  const auto coded = [](int x, int y) {
    return Rgb{std::uint8_t(x), std::uint8_t(y), std::uint8_t(1 + (x >> 8) + ((y >> 8) << 3))};
  };
  struct Case {
    int width, height, cell, screenWidth, screenHeight, across, up;
  } cases[] = {
      {1000, 500, 140, 960, 540, 71, 36},
      {100, 100, 140, 960, 540, 70, 70},
      {1920, 1080, 200, 1920, 1080, 101, 57},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::filesystem::remove_all(folder_ / "sub");
    std::filesystem::create_directory(folder_ / "sub");
    const TestPicture picture = MakePicture(c.width, c.height, [&](int x, int y) {
      return coded(x, c.height - 1 - y);  // y counted from the bottom
    });
    WriteBmp(folder_ / "sub" / "p.bmp", picture, 24, false);
    BrowseFolder(folder_ / "sub");
    std::filesystem::current_path(folder_ / "sub");
    ListLikeTheLauncher();
    std::filesystem::current_path(folder_);
    std::snprintf(state.startDirectory, kFolderPathCapacity, "%s", folder_.string().c_str());
    UseScreen(c.screenWidth, c.screenHeight, c.cell);
    const int k = EntryNumber("p.bmp");
    ASSERT_GT(k, 0);
    state.firstThumbnail = k;
    Redraw();
    const auto [x, y] = CellOf(k, 1);
    EXPECT_EQ(IdBox(4000 + k), (std::array<int, 4>{x, y, x + 2 * c.across - 1, y + 2 * c.up - 1}))
        << what;
    // Sample (1, 1) reads the source pixel at the first step, the bottom row lowest.
    const float longer = static_cast<float>(std::max(c.width, c.height));
    const float step = 1.0f / (0.5f / (longer / static_cast<float>(c.cell)));
    const Rgb sample = coded(static_cast<int>(step), static_cast<int>(step));
    EXPECT_EQ(PixelAt(x + 2, y + 3), (unsigned{sample.r} << 16) | (sample.g << 8) | sample.b)
        << what;
    EXPECT_EQ(std::filesystem::current_path(), folder_) << what;
  }
}

TEST_F(ThumbnailGridTest, EveryEntryIsFramedAndLabelledButOnlyPicturesCarryIds) {
  const TestPicture picture = MakePicture(40, 30, [](int, int) { return Rgb{200, 100, 50}; });
  WriteJpeg(folder_ / "a.jpg", picture, JpegKind::baseline420);
  WriteJpeg(folder_ / "b.jpg", picture, JpegKind::progressive);
  WriteBytes(folder_ / "broken.jpg", {0xFF, 0xD8, 0xFF, 0x00});
  ListLikeTheLauncher();  // five entries with "." and ".."
  ASSERT_EQ(entryTable.count, 5);
  textureLoader.panGain = 9;
  textureLoader.overlayShown = 0;
  Redraw();
  const int a = EntryNumber("a.jpg");
  const int b = EntryNumber("b.jpg");
  EXPECT_EQ(IdsOnScreen(), (std::set<int>{0, 4000 + a, 4000 + b}));
  for (int k = 1; k <= 5; ++k) {
    const auto [x, y] = CellOf(k, 6);
    EXPECT_EQ(PixelAt(x, y), kWhite) << "frame of entry " << k;
    bool labelled = false;
    for (int ly = y + 130; ly < y + 140; ++ly) {
      for (int lx = x + 6; lx < x + 30; ++lx) labelled |= PixelAt(lx, ly) == kWhite;
    }
    EXPECT_TRUE(labelled) << "label of entry " << k;
  }
  // 40 × 30 in a 140 cell: 70 samples across, 53 up, over the cell's corner.
  const auto [ax, ay] = CellOf(a, 6);
  EXPECT_EQ(IdBox(4000 + a), (std::array<int, 4>{ax, ay, ax + 139, ay + 105}));
  EXPECT_EQ(state.thumbnailsPending, 0);
  EXPECT_EQ(state.selectedEntry, 1);
  EXPECT_EQ(textureLoader.panGain, 3);
  EXPECT_EQ(textureLoader.overlayShown, 1);
  // The grid is saved: restoring brings it back.
  ClearScreen();
  RestoreScreen();
  EXPECT_EQ(PixelAt(ax, ay), kWhite);
}

TEST_F(ThumbnailGridTest, LabelsAreCutToOneMoreThanTheCutLength) {
  WriteBytes(folder_ / "holidays_at_sea.jpg", {'x'});  // undecodable: a frame and a label only
  ListLikeTheLauncher();
  UseScreen(320, 240, 140);
  nameCutLength = 4;
  const int k = EntryNumber("holidays_at_sea.jpg");
  state.firstThumbnail = k;
  Redraw();
  EXPECT_EQ(nameCutLength, 9);  // set from the width 320
  const auto [x, y] = CellOf(k, 2);
  std::vector<unsigned> drawn;
  for (int ly = y + 120; ly < y + 140; ++ly) {
    for (int lx = x + 2; lx < x + 139; ++lx) drawn.push_back(PixelAt(lx, ly));
  }
  ClearScreen();
  DrawRectOutline(x, y, x + 141, y + 141, 255, 255, 255);
  DrawRectOutline(x + 1, y + 1, x + 140, y + 140, 255, 255, 255);
  FormatText("%s", "holidays_a");
  DrawText(x + 6, y + 136, 255, 255, 255);
  std::vector<unsigned> expected;
  for (int ly = y + 120; ly < y + 140; ++ly) {
    for (int lx = x + 2; lx < x + 139; ++lx) expected.push_back(PixelAt(lx, ly));
  }
  EXPECT_EQ(drawn, expected);
}

TEST_F(ThumbnailGridTest, PagingMovesByWholePagesAndStopsAtTheEnds) {
  AllocateEntryTable();
  entryTable.count = 40;  // 18 cells a page at 960 × 540
  std::vector<int> onward;
  for (int i = 0; i < 4; ++i) {
    onward.push_back(state.firstThumbnail);
    NextThumbnailPage();
  }
  onward.push_back(state.firstThumbnail);
  EXPECT_EQ(onward, (std::vector<int>{1, 19, 37, 40, 40}));
  std::vector<int> back;
  for (int i = 0; i < 3; ++i) {
    PreviousThumbnailPage();
    back.push_back(state.firstThumbnail);
  }
  PreviousThumbnailPage();
  back.push_back(state.firstThumbnail);
  EXPECT_EQ(back, (std::vector<int>{22, 4, 1, 1}));
  EXPECT_EQ(scripted::Pauses(), std::vector<int>(8, 150));
  // Each move asks for the grid.
  state.listShown = state.pictureShown = 1;
  state.thumbnailsPending = 0;
  NextThumbnailPage();
  EXPECT_EQ(state.thumbnailsPending, 1);
  EXPECT_EQ(state.listShown, 0);
  EXPECT_EQ(state.pictureShown, 0);
  // A screen too small for one cell has pages of 0 entries: nothing moves.
  UseScreen(100, 100, 140);
  state.firstThumbnail = 7;
  NextThumbnailPage();
  PreviousThumbnailPage();
  EXPECT_EQ(state.firstThumbnail, 7);
}

TEST_F(ThumbnailGridTest, OpeningAThumbnailShowsTheViewerOnlyWhenItDecodes) {
  std::filesystem::create_directory(folder_ / "photos");
  WriteBmp(folder_ / "photos" / "good.bmp",
           MakePicture(6, 4,
                       [](int, int) {
                         return Rgb{1, 2, 3};
                       }),
           24, false);
  WriteBytes(folder_ / "photos" / "bad.jpg", {'n', 'o'});
  WriteBytes(folder_ / "photos" / "notes.txt", {'n', 'o'});
  // The same names in the start directory must not be what is decoded.
  WriteBmp(folder_ / "bad.jpg",
           MakePicture(9, 9,
                       [](int, int) {
                         return Rgb{9, 9, 9};
                       }),
           24, false);
  BrowseFolder(folder_ / "photos");
  std::snprintf(state.startDirectory, kFolderPathCapacity, "%s", folder_.string().c_str());
  std::filesystem::current_path(folder_ / "photos");
  ListLikeTheLauncher();
  std::filesystem::current_path(folder_);
  const int good = EntryNumber("good.bmp");

  state.listShown = 1;
  state.panX = 5;
  state.panY = 6;
  OpenPicture(good);
  EXPECT_EQ(state.listShown, 0);
  EXPECT_EQ(state.pictureLoaded, 1);
  EXPECT_EQ(state.pictureShown, 1);
  EXPECT_EQ(state.shownEntry, good);
  EXPECT_EQ(state.panX, 0);
  EXPECT_EQ(state.panY, 0);
  EXPECT_EQ(state.currentPicture.width, 6u);
  EXPECT_EQ(textureLoader.panGain, 3);
  EXPECT_EQ(scripted::Pauses(), std::vector<int>{350});
  EXPECT_EQ(std::filesystem::current_path(), folder_);

  struct Failure {
    int k;
    int panGainAfter;  // only decodable names reset the gain
  } failures[] = {{EntryNumber("bad.jpg"), 3}, {EntryNumber("notes.txt"), 9}, {0, 9}, {2999, 9}};
  for (const Failure& f : failures) {
    scripted::ClearPauses();
    state.pictureShown = 0;
    state.panX = 5;
    textureLoader.panGain = 9;
    OpenPicture(f.k);
    EXPECT_EQ(state.pictureLoaded, 0) << f.k;
    EXPECT_EQ(state.pictureShown, 0) << f.k;
    EXPECT_EQ(state.shownEntry, good) << f.k;
    EXPECT_EQ(state.panX, 5) << f.k;
    EXPECT_EQ(textureLoader.panGain, f.panGainAfter) << f.k;
    EXPECT_EQ(state.currentPicture.width, 6u) << f.k;
    EXPECT_EQ(scripted::Pauses(), std::vector<int>{350}) << f.k;
    EXPECT_EQ(std::filesystem::current_path(), folder_);
  }
}

// Names are UTF-8 inside the program on every platform: a folder and a picture named in other
// scripts than the system's code page are listed whole, entered, decoded and handed to the
// player.
TEST_F(ThumbnailGridTest, NamesInAnyScriptAreListedEnteredDecodedAndPlayed) {
  const std::string folderName = "фото 写真";
  const std::string pictureName = "κύκλος.bmp";
  const auto native = [](const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  };
  std::filesystem::create_directory(folder_ / native(folderName));
  WriteBmp(folder_ / native(folderName) / native(pictureName),
           MakePicture(5, 3,
                       [](int, int) {
                         return Rgb{7, 8, 9};
                       }),
           24, false);
  RelistFolder();
  const int folderEntry = EntryNumber(folderName);
  ASSERT_NE(folderEntry, 0);
  ASSERT_EQ(entryTable.kinds[folderEntry], kEntryFolder);
  state.selectedEntry = folderEntry;
  ClickListRow(folderEntry);
  ASSERT_NE(std::string(state.currentFolder).find(folderName), std::string::npos);

  const int picture = EntryNumber(pictureName);
  ASSERT_NE(picture, 0);
  OpenPicture(picture);
  EXPECT_EQ(state.pictureLoaded, 1);
  EXPECT_EQ(state.currentPicture.width, 5u);

  state.listShown = 1;
  state.selectedEntry = picture;
  StartPlayer();
  ASSERT_EQ(scripted::StartedPrograms().size(), 1u);
  const std::string& parameters = scripted::StartedPrograms()[0].parameters;
  EXPECT_NE(parameters.find("фото*写真"), std::string::npos) << parameters;
  EXPECT_NE(parameters.find(pictureName), std::string::npos) << parameters;
}

// The longest names the file system holds, and a name that is not valid Unicode (a lone
// surrogate on Windows, a byte that starts no character on Linux), are listed whole, shown,
// opened and handed to the player whole, so the player gets the very file.
TEST_F(ThumbnailGridTest, NamesAtTheLimitsAreListedShownOpenedAndPlayedWhole) {
  struct Case {
    const char* what;
    std::filesystem::path file;  // as the system names it
    std::string listed;          // as the entry table holds it
  };
  std::vector<Case> cases;
#ifdef _WIN32
  // 255 UTF-16 units, the most a name holds: 251 CJK characters and ".bmp", 757 bytes.
  const std::u16string longest = std::u16string(251, u'\u5199') + u".bmp";
  const std::u16string lone = std::u16string{0xD800} + u"lone.bmp";
  // The longest CJK name a Wine prefix on a Linux disk holds (255 bytes there).
  const std::u16string hostLongest = std::u16string(83, u'\u5199') + u"xx.bmp";
  for (const auto& [what, units] :
       {std::pair{"255 units of CJK", longest}, std::pair{"a lone surrogate", lone},
        std::pair{"255 bytes of CJK", hostLongest}}) {
    cases.push_back(
        {what, folder_ / std::wstring(units.begin(), units.end()), platform::Wtf8FromUtf16(units)});
  }
#else
  // 255 bytes, the most a name holds: 83 CJK characters and "xx.bmp".
  std::string longest;
  for (int i = 0; i < 83; ++i) longest += "\xE5\x86\x99";
  longest += "xx.bmp";
  const std::string lone = "\xFFlone.bmp";
  for (const auto& [what, name] : {std::pair{"255 bytes of CJK", longest},
                                   std::pair{"a byte that starts no character", lone}}) {
    cases.push_back({what, folder_ / name, name});
  }
#endif
  for (auto c = cases.begin(); c != cases.end();) {
    WriteBmp(c->file, MakePicture(6, 4, [](int, int) { return Rgb{9, 8, 7}; }), 24, false);
    // Wine keeps names in the host's UTF-8, which holds no lone surrogate and no name of more
    // than 255 bytes: such names are made only on a real Windows volume.
    bool held = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      held = held || entry.path().filename() == c->file.filename();
    }
    if (!held) {
      std::printf("skipped, this file system cannot hold the name: %s\n", c->what);
      c = cases.erase(c);
    } else {
      ++c;
    }
  }
  if (cases.empty()) GTEST_SKIP() << "no name at the limits can be made here";
  Redraw();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = EntryNumber(c.listed);
    ASSERT_NE(k, 0);
    EXPECT_EQ(std::string(entryTable.names[k]).size(), c.listed.size());
    EXPECT_EQ(IdsOnScreen().count(kThumbnailIdBase + k), 1u) << "shown";
    OpenPicture(k);
    EXPECT_EQ(state.pictureLoaded, 1);
    EXPECT_EQ(state.currentPicture.width, 6u);
    state.pictureShown = 0;
    state.listShown = 1;
    state.selectedEntry = k;
    const std::size_t started = scripted::StartedPrograms().size();
    StartPlayer();
    ASSERT_EQ(scripted::StartedPrograms().size(), started + 1);
    const std::string& parameters = scripted::StartedPrograms().back().parameters;
    EXPECT_NE(parameters.find(NativePath("/") + c.listed + " 0 "), std::string::npos);
    // What reaches the system is the file's own units.
    EXPECT_EQ(platform::Utf16FromWtf8(parameters).find(platform::Utf16FromWtf8(c.listed)) !=
                  std::u16string::npos,
              true);
  }
}

// A folder whose path is longer than 260 characters, named as the browsed folder or entered
// from the one above it: listed, its pictures shown and opened as anywhere else.
TEST_F(ThumbnailGridTest, AFolderDeeperThan260CharactersIsListedShownAndOpened) {
  std::filesystem::path deep = std::filesystem::absolute(folder_);
  std::filesystem::path parent;
  while (deep.string().size() < 300) {
    parent = deep;
    deep /= std::string(60, 'd') + std::to_string(deep.string().size());
  }
#ifdef _WIN32
  // The test makes the folders itself in the form without the limit.
  const auto system = [](const std::filesystem::path& path) {
    return std::filesystem::path(L"\\\\?\\" + path.wstring());
  };
#else
  const auto system = [](const std::filesystem::path& path) { return path; };
#endif
  std::filesystem::create_directories(system(deep));
  WriteBmp(system(deep / "deep.bmp"),
           MakePicture(12, 5,
                       [](int, int) {
                         return Rgb{1, 2, 3};
                       }),
           24, false);
  const std::string name = deep.filename().string();

  // Entered from above.
  std::snprintf(state.currentFolder, sizeof state.currentFolder, "%s", parent.string().c_str());
  RelistFolder();
  const int folder = EntryNumber(name);
  ASSERT_NE(folder, 0);
  ASSERT_EQ(entryTable.kinds[folder], kEntryFolder);
  state.selectedEntry = folder;
  ClickListRow(folder);
  EXPECT_EQ(std::string(state.currentFolder), deep.string() + NativePath("/"));
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named as the browsed folder" : "entered");
    if (named) {
      std::snprintf(state.currentFolder, sizeof state.currentFolder, "%s", deep.string().c_str());
    }
    Redraw();
    const int k = EntryNumber("deep.bmp");
    ASSERT_NE(k, 0);
    EXPECT_EQ(IdsOnScreen().count(kThumbnailIdBase + k), 1u) << "shown";
    OpenPicture(k);
    EXPECT_EQ(state.pictureLoaded, 1);
    EXPECT_EQ(state.currentPicture.width, 12u);
    EXPECT_EQ(state.currentPicture.height, 5u);
    state.pictureShown = 0;
  }
  // The fixture's own clean-up uses the classic form: the deep folders first, from the bottom.
  std::error_code ignored;
  std::filesystem::remove(system(deep / "deep.bmp"), ignored);
  const std::size_t base = std::filesystem::absolute(folder_).string().size();
  for (std::filesystem::path made = deep; made.string().size() > base; made = made.parent_path()) {
    std::filesystem::remove(system(made), ignored);
  }
}

// A JPEG whose frame header claims far more than its bytes can hold (here a real 8 × 8 file
// whose header says 9000 × 9000) is refused for its content, before anything is decoded or
// reserved where the header alone tells; and once refused, the next redraw does not try it again.
TEST_F(ThumbnailGridTest, ALyingHeaderIsRefusedOnceBeforeAnyDecode) {
  std::vector<std::uint8_t> lying = EncodeJpeg(MakePicture(8, 8,
                                                           [](int, int) {
                                                             return Rgb{50, 60, 70};
                                                           }),
                                               JpegKind::baseline444);
  for (std::size_t i = 0; i + 8 < lying.size(); ++i) {
    if (lying[i] != 0xFF || lying[i + 1] != 0xC0) continue;
    lying[i + 5] = lying[i + 7] = 9000 >> 8;
    lying[i + 6] = lying[i + 8] = 9000 & 0xFF;
    break;
  }
  WriteBytes(folder_ / "lying.jpg", lying);
  WriteBmp(folder_ / "fine.bmp",
           MakePicture(4, 4,
                       [](int, int) {
                         return Rgb{1, 1, 1};
                       }),
           24, false);

  class Watch final : public platform::PictureRowSink {
   public:
    void WantRows(std::uint32_t, std::uint32_t, std::vector<std::uint32_t>&,
                  std::vector<std::uint32_t>&) override {}
    void TakeRow(std::uint32_t, const std::uint8_t*) override {}
    bool Cancelled() const override { return false; }
    bool Reserve(std::uint64_t) override {
      reserved = true;
      return true;
    }
    bool reserved = false;
  } watch;
  EXPECT_EQ(platform::DecodePictureRows((folder_ / "lying.jpg").string().c_str(), kMaxPicturePixels,
                                        watch),
            platform::DecodeResult::refused);
#ifdef _WIN32
  EXPECT_FALSE(watch.reserved) << "the whole-file loader is told nothing before the header";
#endif

  Redraw();
  const int k = EntryNumber("lying.jpg");
  ASSERT_NE(k, 0);
  EXPECT_EQ(IdsOnScreen().count(kThumbnailIdBase + k), 0u);
  EXPECT_EQ(IdsOnScreen().count(kThumbnailIdBase + EntryNumber("fine.bmp")), 1u);
  const std::uint64_t decodes = ThumbnailWorkers().DecodesFinished();
  Redraw();
  EXPECT_EQ(ThumbnailWorkers().DecodesFinished(), decodes) << "not tried again";
  EXPECT_EQ(IdsOnScreen().count(kThumbnailIdBase + k), 0u);
}

}  // namespace
