// world_state.h — the tile-based game's world state, created at start-up, released at exit.
//
// One process-wide record holds every table. Each heap table is empty (null) until
// InitialiseWorld creates it and empty again after ReleaseWorld; the launcher itself never
// reads the world between the two, except the seven cube bitmaps the window uploads.
#pragma once

#include <cstdint>
#include <memory>

#include "world/asset_bitmaps.h"
#include "world/item_record.h"
#include "world/path_planner.h"
#include "world/room_record.h"
#include "world/table_allocation.h"
#include "world/texture_slot.h"
#include "world/unit_record.h"
#include "world/world_sizes.h"

struct WorldState {
  // Heap tables, in the order InitialiseWorld creates them.
  std::unique_ptr<std::uint8_t[]> heightMap;  // (worldWidth + 1)², y × worldWidth + x
  ZeroedTable<std::uint8_t> tileCells;        // tile code per cell, CellIndex; 0 empty
  ZeroedTable<std::uint8_t> cellMarks;        // second byte per cell, same addressing
  std::unique_ptr<TextureSlot[]> textureSlots;
  ZeroedTable<UnitRecord> units;
  ZeroedTable<ReservedRecord> auxRecords;
  ZeroedTable<ItemRecord> items;
  std::unique_ptr<PathPlanner> planner;
  std::unique_ptr<std::int32_t[]> levelFirstRoom;  // levelCount + 1
  std::unique_ptr<std::int32_t[]> levelEndRoom;    // levelCount + 1
  std::unique_ptr<std::uint8_t[]> roomStencil;     // roomStencilSide², 1 floor, 3 special
  ZeroedTable<RoomRecord> rooms;
  std::unique_ptr<ReservedRecord[]> roomExtras;
  std::unique_ptr<float[]> sinTable;  // by thousandths of a degree
  std::unique_ptr<float[]> cosTable;
  std::unique_ptr<std::unique_ptr<char[]>[]> consoleWords;  // 20 texts of 256 bytes

  // Fixed members, alive for the whole process.
  float tileStepCost[256] = {};    // cost of entering a cell, by tile code
  float tileExtraValue[256] = {};  // by tile code; read by nothing yet
  char consoleLine[consoleTextBytes] = {};
  std::int32_t consoleLength = 0;

  // The world view's depth buffer, one float per logical pixel of the start-up screen;
  // ReleaseWorld leaves it to the end of the process.
  std::unique_ptr<float[]> depthBuffer;
};

extern WorldState worldState;

// Creates and fills every table; always returns 1. Runs with the start directory current,
// because the asset bitmaps are found by relative paths. The trig tables are created but
// filled later (StartFillingTrigTables, world/derived_tables.h): AwaitTrigTables before
// reading them.
int InitialiseWorld();
// The same with the asset files read before (ReadAssetFiles, on a thread that may wait for a
// slow share): nothing is read from any folder.
int InitialiseWorld(const AssetFiles& assets);
// Releases every world table, each exactly once; tables that do
// not exist are skipped. The trig tables' builder, if still running, is told to stop and
// frees them itself: it is not waited for.
void ReleaseWorld();
// The world view's depth buffer of width × height floats (start-up sizes it).
void AllocateDepthBuffer(int width, int height);
// Slot index of the bitmap table, or none while the table does not exist or the index is
// outside it. The window's GL set-up uploads slots 1200–1206 from here.
const TextureSlot* FindTextureSlot(int index);
