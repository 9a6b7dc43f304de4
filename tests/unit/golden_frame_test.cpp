#include <gtest/gtest.h>

#include <cstdio>

#include "browse/entry_table.h"
#include "golden_image.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "state/launcher_state.h"

namespace {

using GoldenFrameTest = LauncherTest;

// A small desktop gives a 480 × 150 logical screen: the list of a fixed folder with the
// overlay and the crosshair, as the first pass after start-up presents it.
TEST_F(GoldenFrameTest, ListOfASmallFolderWithTheOverlay) {
  scripted::SetDesktopSize(960, 300);
  ASSERT_TRUE(StartUp());
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                "/home/ada/media");
  const struct {
    const char* name;
    EntryKind kind;
  } entries[] = {{".", kEntryFolder},
                 {"..", kEntryFolder},
                 {"holiday", kEntryFolder},
                 {"clip one.avi", kEntryOther},
                 {"Photo_01.jpg", kEntryOther}};
  entryTable.count = 0;
  for (const auto& entry : entries) {
    ++entryTable.count;
    std::snprintf(entryTable.names[entryTable.count], kEntryNameSize, "%s", entry.name);
    entryTable.kinds[entryTable.count] = entry.kind;
  }
  PointAt(150, 50);
  RunPass();
  EXPECT_TRUE(MatchesGolden("list_frame", scripted::LastFrame()));
}

}  // namespace
