// world_state.cpp — creation of the world state at start-up and its release at exit.
//
// InitialiseWorld creates the tables in a fixed order and fills them; ReleaseWorld releases
// each table exactly once, in the same fixed order, leaving every owner empty. Tables marked as
// cleared start as zero bytes; the others are left as allocated, as nothing reads them before the
// world operations set them up.
#include "world/world_state.h"

#include "world/asset_bitmaps.h"
#include "world/default_items.h"
#include "world/derived_tables.h"

WorldState worldState;

namespace {

constexpr std::size_t kWorldCells = static_cast<std::size_t>(levelCells) * levelCount;

void AllocateLevelTables() {
  worldState.levelFirstRoom = AllocateUnclearedTable<std::int32_t>(levelCount + 1);
  worldState.levelEndRoom = AllocateUnclearedTable<std::int32_t>(levelCount + 1);
  worldState.roomStencil = AllocateUnclearedTable<std::uint8_t>(roomStencilSide * roomStencilSide);
  // rooms starts zeroed: the clear that follows the level tables costs nothing then.
  worldState.rooms = AllocateZeroedTable<RoomRecord>(roomCapacity);
  worldState.roomExtras = AllocateUnclearedTable<ReservedRecord>(roomCapacity);
}

void ReleaseLevelTables() {
  worldState.levelFirstRoom.reset();
  worldState.levelEndRoom.reset();
  worldState.roomStencil.reset();
  worldState.rooms.reset();
  worldState.roomExtras.reset();
}

void ResetConsole() {
  worldState.consoleLength = 0;
  worldState.consoleLine[0] = '\0';
  worldState.consoleLine[1] = '\0';
  worldState.consoleWords = std::make_unique<std::unique_ptr<char[]>[]>(consoleWordCount);
  for (int w = 0; w < consoleWordCount; ++w) {
    worldState.consoleWords[w] = AllocateUnclearedTable<char>(consoleTextBytes);
  }
  for (int w = 0; w < consoleWordCount; ++w) worldState.consoleWords[w][0] = '\0';
}

void ReleaseConsole() {
  if (!worldState.consoleWords) return;
  for (int w = 0; w < consoleWordCount; ++w) worldState.consoleWords[w].reset();
  worldState.consoleWords.reset();
}

void ReleaseTextureSlots() {
  if (!worldState.textureSlots) return;
  for (int s = 0; s < textureSlotCount; ++s) worldState.textureSlots[s].pixels.reset();
  worldState.textureSlots.reset();
}

void ReleasePlanner() {
  if (!worldState.planner) return;
  worldState.planner->ReleaseArrays();
  worldState.planner.reset();
}

}  // namespace

int InitialiseWorld() {
  return InitialiseWorld(ReadAssetFiles());
}

int InitialiseWorld(const AssetFiles& assets) {
  WorldState& world = worldState;
  world.heightMap = AllocateUnclearedTable<std::uint8_t>((worldWidth + 1) * (worldWidth + 1));
  world.tileCells = AllocateZeroedTable<std::uint8_t>(kWorldCells);
  world.cellMarks = AllocateZeroedTable<std::uint8_t>(kWorldCells);
  world.textureSlots = std::make_unique<TextureSlot[]>(textureSlotCount);
  world.units = AllocateZeroedTable<UnitRecord>(unitCapacity);
  world.auxRecords = AllocateZeroedTable<ReservedRecord>(auxRecordCount);
  world.items = AllocateZeroedTable<ItemRecord>(itemCapacity);
  world.planner = std::make_unique<PathPlanner>();
  LoadAssetBitmaps(assets);
  BuildTileTables();
  AllocateLevelTables();          // rooms comes zeroed: that is its clear
  CreateTrigTablesToFillLater();  // filled beside the main loop
  ResetConsole();
  FillDefaultItems();
  PlaceStartingItems();
  // Unit 1, the one the first-person view follows, stands at the centre of its cell.
  world.units[1].offsetX = 0.5f;
  world.units[1].offsetY = 0.5f;
  world.units[1].offsetZ = 0.5f;
  // A short row of alternating codes at the world's origin.
  world.tileCells[CellIndex(0, 0, 0)] = 0;
  world.tileCells[CellIndex(1, 0, 0)] = 1;
  world.tileCells[CellIndex(2, 0, 0)] = 0;
  world.tileCells[CellIndex(3, 0, 0)] = 1;
  return 1;
}

void ReleaseWorld() {
  WorldState& world = worldState;
  world.heightMap.reset();
  world.tileCells.reset();
  world.cellMarks.reset();
  ReleaseTextureSlots();
  world.units.reset();
  world.auxRecords.reset();
  world.items.reset();
  ReleasePlanner();
  ReleaseLevelTables();
  AbandonTrigTables();  // nobody reads them any more: the builder stops where it is
  world.sinTable.reset();
  world.cosTable.reset();
  ReleaseConsole();
}

void AllocateDepthBuffer(int width, int height) {
  if (width <= 0 || height <= 0) {
    worldState.depthBuffer.reset();
    return;
  }
  worldState.depthBuffer = AllocateUnclearedTable<float>(static_cast<std::size_t>(width) *
                                                         static_cast<std::size_t>(height));
}

const TextureSlot* FindTextureSlot(int index) {
  if (!worldState.textureSlots || index < 0 || index >= textureSlotCount) return nullptr;
  return &worldState.textureSlots[index];
}
