#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "bmp_fixture.h"
#include "display/screen_planes.h"
#include "launcher_fixture.h"
#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

using WorldStateTest = LauncherTest;

template <typename T>
bool AllZero(const T* records, std::size_t count) {
  return std::all_of(records, records + count, [](const T& r) { return r == T{}; });
}

TEST_F(WorldStateTest, StateRightAfterInitialise) {
  ResizeScreenPlanes(8, 6);
  ASSERT_EQ(InitialiseWorld(), 1);
  const WorldState& world = worldState;
  EXPECT_EQ(screenPlanes.width, 8);
  EXPECT_EQ(screenPlanes.height, 6);
  EXPECT_NE(screenPlanes.drawPlane, nullptr);

  // Cells: the four codes at the origin, zero everywhere else; no marks.
  const std::size_t cells = std::size_t{levelCells} * levelCount;
  EXPECT_EQ(world.tileCells[CellIndex(0, 0, 0)], 0);
  EXPECT_EQ(world.tileCells[CellIndex(1, 0, 0)], 1);
  EXPECT_EQ(world.tileCells[CellIndex(2, 0, 0)], 0);
  EXPECT_EQ(world.tileCells[CellIndex(3, 0, 0)], 1);
  EXPECT_EQ(std::count(world.tileCells.get(), world.tileCells.get() + cells, 0), cells - 2);
  EXPECT_EQ(std::count(world.cellMarks.get(), world.cellMarks.get() + cells, 0), cells);
  EXPECT_NE(world.heightMap, nullptr);

  // Units: only unit 1 stands at the centre of its cell.
  UnitRecord centred{};
  centred.offsetX = centred.offsetY = centred.offsetZ = 0.5f;
  EXPECT_TRUE(world.units[1] == centred);
  EXPECT_TRUE(world.units[0] == UnitRecord{});
  EXPECT_TRUE(AllZero(world.units.get() + 2, unitCapacity - 2));
  EXPECT_TRUE(AllZero(world.auxRecords.get(), auxRecordCount));
  EXPECT_TRUE(AllZero(world.rooms.get(), roomCapacity));
  for (const auto* table : {world.levelFirstRoom.get(), world.levelEndRoom.get()}) {
    EXPECT_NE(table, nullptr);
  }
  EXPECT_NE(world.roomStencil, nullptr);
  EXPECT_NE(world.roomExtras, nullptr);

  // Planner: no unit has a path, order 0 loaded, idle.
  ASSERT_NE(world.planner, nullptr);
  EXPECT_TRUE(std::all_of(world.planner->pathCursor.get(),
                          world.planner->pathCursor.get() + unitCapacity,
                          [](int c) { return c == -9; }));
  EXPECT_EQ(world.planner->directionOrder, 0);
  EXPECT_EQ(world.planner->busy, 0);
  EXPECT_EQ(world.planner->stepY[0], 1);

  // Console: twenty empty words, an empty line.
  EXPECT_EQ(world.consoleLength, 0);
  EXPECT_EQ(world.consoleLine[0], '\0');
  EXPECT_EQ(world.consoleLine[1], '\0');
  for (int w = 0; w < consoleWordCount; ++w) EXPECT_STREQ(world.consoleWords[w].get(), "") << w;

  // No asset folders: every slot empty; nothing created beside the program.
  for (int s = 0; s < textureSlotCount; ++s) {
    const TextureSlot* slot = FindTextureSlot(s);
    ASSERT_TRUE(slot && !slot->pixels && slot->width == 0 && slot->height == 0 &&
                slot->channels == 0)
        << s;
  }
  EXPECT_EQ(FindTextureSlot(textureSlotCount), nullptr);
  EXPECT_EQ(FindTextureSlot(-1), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));

  // Items, tile and trig tables are built at their places in the sequence.
  EXPECT_EQ(world.items[8333].picture, 746);
  EXPECT_EQ(world.items[10000].instanceRating, 1.0f);
  EXPECT_EQ(world.items[9003].typeCode, 6316);
  EXPECT_EQ(world.tileStepCost[61], 3000.0f);
  EXPECT_EQ(world.tileExtraValue[12], 300.0f);
  AwaitTrigTables();  // filled on a second thread
  EXPECT_EQ(world.sinTable[30000], 0.5f);
  EXPECT_EQ(world.cosTable[180000], -1.0f);
}

TEST_F(WorldStateTest, ReleaseEmptiesEveryTableAndTheWorldCanBeBuiltAgain) {
  bmp_fixture::WriteFile("bmp_cube/DSC3.bmp", bmp_fixture::BitmapBytes({}));
  ResizeScreenPlanes(4, 4);
  AllocateDepthBuffer(4, 4);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    InitialiseWorld();
    ASSERT_NE(FindTextureSlot(1206), nullptr);
    EXPECT_NE(FindTextureSlot(1206)->pixels, nullptr);
    ReleaseWorld();
    const WorldState& world = worldState;
    EXPECT_TRUE(!world.heightMap && !world.tileCells && !world.cellMarks && !world.textureSlots &&
                !world.units && !world.auxRecords && !world.items && !world.planner &&
                !world.levelFirstRoom && !world.levelEndRoom && !world.roomStencil &&
                !world.rooms && !world.roomExtras && !world.sinTable && !world.cosTable &&
                !world.consoleWords);
    EXPECT_EQ(FindTextureSlot(1206), nullptr);
    EXPECT_NE(world.depthBuffer, nullptr);  // the world view's buffer lives to the end
  }
  // Releasing a world that does not exist skips every table.
  ReleaseWorld();
}

// The trig tables are created by InitialiseWorld and filled beside the main loop: they exist
// at once, hold the plain formula's values once awaited (filled on the second thread, or on
// the waiting one when no second thread was started), and releasing the world waits for the
// builder rather than freeing the tables under it (the sanitizer build sees any write after
// the release).
TEST_F(WorldStateTest, TrigTablesFilledBesideTheLoopAreCompleteAndReleaseWaitsForThem) {
  struct Case {
    bool startFilling;
    bool awaitBeforeRelease;
  };
  ResizeScreenPlanes(4, 4);
  for (const Case c :
       {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.startFilling << c.awaitBeforeRelease);
    worldState.sinTable.reset();  // the fixture keeps tables an earlier start-up built
    worldState.cosTable.reset();
    InitialiseWorld();
    ASSERT_NE(worldState.sinTable, nullptr);
    ASSERT_NE(worldState.cosTable, nullptr);
    if (c.startFilling) StartFillingTrigTables();
    if (c.awaitBeforeRelease) {
      AwaitTrigTables();
      int mismatches = 0;
      for (int a = 0; a < 3600000; a += 997) {
        const float s = static_cast<float>(std::sin(a * 0.017453292516666667 / 1000));
        const float co = static_cast<float>(std::cos(a * 0.017453292516666667 / 1000));
        if (std::memcmp(&s, &worldState.sinTable[a], sizeof s) != 0 ||
            std::memcmp(&co, &worldState.cosTable[a], sizeof co) != 0) {
          ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0);
      EXPECT_NEAR(worldState.sinTable[3599999], -1.75e-5, 0.01e-5);
    }
    ReleaseWorld();
    EXPECT_EQ(worldState.sinTable, nullptr);
    EXPECT_EQ(worldState.cosTable, nullptr);
  }
}

}  // namespace
