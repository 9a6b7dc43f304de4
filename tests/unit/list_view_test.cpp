// The list view: rows per column from the window's height and placement, column offsets,
// colours, ids, scrolling and the cutting of names.
#include <cstring>
#include <set>
#include <string>

#include "browse/entry_table.h"
#include "browse/list_view.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "launcher/main_loop.h"
#include "launcher_fixture.h"
#include "state/launcher_state.h"

namespace {

class ListViewTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    AllocateEntryTable();
    Resize(960, 540, 2);
    launcherState.windowMode = 1;
    launcherState.selectedEntry = 0;
  }

  static void Resize(int width, int height, int zoom) {
    ResizeScreenPlanes(width, height);
    screenPlanes.zoom = zoom;
  }

  // count entries named "e<k>", all files.
  static void FillEntries(int count) {
    for (int k = 1; k <= count; ++k) {
      std::snprintf(entryTable.names[k], kEntryNameSize, "e%d", k);
      entryTable.kinds[k] = kEntryOther;
    }
    entryTable.count = count;
  }

  // The entry drawn at column 1, row 1 tells how many rows the first column holds.
  static int MeasuredRowsPerColumn() {
    const int x = launcherState.panX + 5 * nameCutLength + 10;
    const int y = screenPlanes.height + launcherState.panY - 34;
    if (y - 1 < 0 || y - 1 >= screenPlanes.height || x >= screenPlanes.width) return -1;
    return PickAt(x, y - 1) - kListRowIdBase - 1 - launcherState.listScroll;
  }

  // Colours lit in the glyph band of the row drawn at (x, y), over width pixels.
  static std::set<unsigned> ColoursOfRow(int x, int y, int width) {
    std::set<unsigned> colours;
    for (int row = y - 6; row <= y; ++row) {
      for (int column = x; column < x + width; ++column) {
        if (PixelAt(column, row) != 0) colours.insert(PixelAt(column, row));
      }
    }
    return colours;
  }

  // Last x on row y carrying id, or -1.
  static int LastXWithId(int y, int id) {
    int last = -1;
    for (int x = 0; x < screenPlanes.width; ++x) {
      if (PickAt(x, y) == id) last = x;
    }
    return last;
  }
};

struct ColumnCase {
  const char* what;
  int width, height, zoom, desktopHeight, windowY, panY, windowMode;
  int rowsPerColumn;
};

TEST_F(ListViewTest, RowsPerColumnFollowHeightPlacementAndDesktop) {
  const ColumnCase cases[] = {
      {"half desktop", 960, 540, 2, 1080, 0, 0, 1, 60},
      {"small", 480, 240, 2, 480, 0, 0, 1, 22},
      {"overlay moved down", 960, 540, 2, 1080, 0, -100, 1, 47},
      {"too low for one row", 960, 67, 2, 1080, 0, 0, 1, 0},
      {"1280 hanging 180 below the desktop", 1280, 960, 1, 1080, 300, 0, 0, 90},
      {"1280 hanging, overlay moved", 1280, 960, 1, 1080, 300, -40, 0, 85},
      {"1280 inside the desktop", 1280, 960, 1, 1260, 300, 0, 0, 112},
      {"1280 at the top", 1280, 960, 1, 1080, 0, 0, 0, 112},
      {"whole desktop", 1920, 1080, 1, 1080, 0, 0, 2, 127},
      {"whole desktop, windowY counts without the 1280 rule", 1920, 1080, 1, 1080, 300, 0, 2, 90},
  };
  FillEntries(300);
  for (const ColumnCase& c : cases) {
    Resize(c.width, c.height, c.zoom);
    scripted::SetDesktopSize(1920, c.desktopHeight);
    launcherState.windowY = c.windowY;
    launcherState.panY = c.panY;
    launcherState.windowMode = c.windowMode;
    DrawListView();
    EXPECT_EQ(nameCutLength, c.windowMode == 2 ? 64 : 36) << c.what;
    EXPECT_EQ(MeasuredRowsPerColumn(), c.rowsPerColumn) << c.what;
  }
}

TEST_F(ListViewTest, RowsStepDownAndWrapIntoTheNextColumn) {
  FillEntries(130);
  launcherState.listScroll = 5;
  DrawListView();
  // Entry 6 is the first row, 65 the sixtieth, 66 opens the second column at x = 190.
  const int rowIdY[][3] = {{6, 10, 505},   {7, 10, 497},   {65, 10, 33},
                           {66, 190, 505}, {125, 190, 33}, {126, 370, 505}};
  for (const auto& [entry, x, y] : rowIdY) {
    EXPECT_EQ(PickAt(x, y), kListRowIdBase + entry) << entry;
  }
  EXPECT_EQ(PickAt(10, 20), 0);  // no sixty-first row
  for (int y = 0; y < screenPlanes.height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      const int id = PickAt(x, y);
      ASSERT_TRUE(id == 0 || (id > kListRowIdBase + 5 && id <= kListRowIdBase + 130))
          << x << "," << y << ": " << id;
    }
  }
}

TEST_F(ListViewTest, NoRowFitsSoEveryEntryStartsAColumnOnTheFirstLine) {
  Resize(960, 67, 2);
  FillEntries(3);
  DrawListView();
  EXPECT_EQ(PickAt(10, 32), 0);
  EXPECT_EQ(PickAt(190, 32), kListRowIdBase + 1);
  EXPECT_EQ(PickAt(370, 32), kListRowIdBase + 2);
  EXPECT_EQ(PickAt(550, 32), kListRowIdBase + 3);
}

TEST_F(ListViewTest, SelectedIsRedFoldersYellowEverythingElseGreen) {
  FillEntries(4);
  std::strcpy(entryTable.names[1], "folder");
  entryTable.kinds[1] = kEntryFolder;
  std::strcpy(entryTable.names[2], ".hidden");  // a folder the platform reports as kind 1
  std::strcpy(entryTable.names[3], "file.txt");
  std::strcpy(entryTable.names[4], "selected");
  entryTable.kinds[4] = kEntryFolder;
  launcherState.selectedEntry = 4;
  DrawListView();
  const unsigned expected[] = {0xFFFF00, 0x00FF00, 0x00FF00, 0xFF0000};
  for (int k = 1; k <= 4; ++k) {
    const int y = 540 - 26 - 8 * k;
    EXPECT_EQ(ColoursOfRow(10, y, 170), std::set<unsigned>{expected[k - 1]}) << k;
    EXPECT_EQ(PickAt(10, y - 1), kListRowIdBase + k) << k;
  }
  // The finished view is what the main loop restores under the overlay.
  EXPECT_EQ(std::memcmp(screenPlanes.drawPlane.get(), screenPlanes.savedPlane.get(),
                        static_cast<std::size_t>(960) * 540 * 4),
            0);
}

TEST_F(ListViewTest, ScrolledPastTheLastEntryLeavesAnEmptyScreen) {
  FillEntries(20);
  DrawListView();
  launcherState.listScroll = 20;
  DrawListView();
  for (int y = 0; y < screenPlanes.height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      ASSERT_EQ(PickAt(x, y), 0);
      ASSERT_EQ(PixelAt(x, y), 0u);
    }
  }
}

// Column 0 draws the name whole; later columns cut it to nameCutLength characters.
TEST_F(ListViewTest, LongNamesAreCutOnlyBeyondTheFirstColumn) {
  const std::string name(50, 'w');
  const int cuts[] = {1, 2};  // windowMode 1 → 36 characters, 2 → 64
  for (const int mode : cuts) {
    Resize(mode == 2 ? 1920 : 960, 84, mode == 2 ? 1 : 2);  // three rows per column
    launcherState.windowMode = mode;
    FillEntries(4);
    std::strcpy(entryTable.names[2], name.c_str());
    std::strcpy(entryTable.names[4], name.c_str());
    DrawListView();
    const int cut = mode == 2 ? 64 : 36;
    ASSERT_EQ(nameCutLength, cut);
    FormatText("%s", name.c_str());
    const int wholeWidth = TextBufferWidth();
    FormatText("%.*s", cut, name.c_str());
    const int cutWidth = TextBufferWidth();
    // Ids stop one pixel short of the width: the width counts the gap after the last glyph.
    EXPECT_EQ(LastXWithId(84 - 42 - 2, kListRowIdBase + 2), 10 + wholeWidth - 2) << mode;
    EXPECT_EQ(LastXWithId(84 - 34 - 1, kListRowIdBase + 4), 10 + 5 * cut + cutWidth - 2) << mode;
  }
}

}  // namespace
