// world_state.cpp — creation of the world state at start-up and its release at exit.
//
// InitialiseWorld creates the tables in a fixed order and fills them; ReleaseWorld releases
// the screen planes and then each table exactly once, in the same fixed order, leaving every
// owner empty. Tables marked as cleared start as zero bytes; the others are left as
// allocated, as nothing reads them before the world operations set them up.
#include "world/world_state.h"

#include <cstring>

#include "display/screen_planes.h"
#include "world/asset_bitmaps.h"
#include "world/default_items.h"
#include "world/derived_tables.h"

WorldState worldState;

namespace {

template <typename T>
std::unique_ptr<T[]> Cleared(std::size_t count) {
  return std::make_unique<T[]>(count);
}

template <typename T>
std::unique_ptr<T[]> Uncleared(std::size_t count) {
  return std::make_unique_for_overwrite<T[]>(count);
}

constexpr std::size_t kWorldCells = static_cast<std::size_t>(levelCells) * levelCount;

void AllocateLevelTables() {
  worldState.levelFirstRoom = Uncleared<std::int32_t>(levelCount + 1);
  worldState.levelEndRoom = Uncleared<std::int32_t>(levelCount + 1);
  worldState.roomStencil = Uncleared<std::uint8_t>(roomStencilSide * roomStencilSide);
  worldState.rooms = Uncleared<RoomRecord>(roomCapacity);
  worldState.roomExtras = Uncleared<ReservedRecord>(roomCapacity);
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
    worldState.consoleWords[w] = Uncleared<char>(consoleTextBytes);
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
  WorldState& world = worldState;
  ResizeScreenPlanes(screenPlanes.width, screenPlanes.height);
  world.heightMap = Uncleared<std::uint8_t>((worldWidth + 1) * (worldWidth + 1));
  world.tileCells = Cleared<std::uint8_t>(kWorldCells);
  world.cellMarks = Cleared<std::uint8_t>(kWorldCells);
  world.textureSlots = Cleared<TextureSlot>(textureSlotCount);
  world.units = Cleared<UnitRecord>(unitCapacity);
  world.auxRecords = Cleared<ReservedRecord>(auxRecordCount);
  world.items = Cleared<ItemRecord>(itemCapacity);
  world.planner = std::make_unique<PathPlanner>();
  LoadAssetBitmaps();
  BuildTileTables();
  AllocateLevelTables();
  std::memset(world.rooms.get(), 0, sizeof(RoomRecord) * roomCapacity);
  BuildTrigTables();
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
  ReleaseScreenPlanes();
  world.heightMap.reset();
  world.tileCells.reset();
  world.cellMarks.reset();
  ReleaseTextureSlots();
  world.units.reset();
  world.auxRecords.reset();
  world.items.reset();
  ReleasePlanner();
  ReleaseLevelTables();
  world.sinTable.reset();
  world.cosTable.reset();
  ReleaseConsole();
}

void AllocateDepthBuffer(int width, int height) {
  if (width <= 0 || height <= 0) {
    worldState.depthBuffer.reset();
    return;
  }
  worldState.depthBuffer =
      Uncleared<float>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

const TextureSlot* FindTextureSlot(int index) {
  if (!worldState.textureSlots || index < 0 || index >= textureSlotCount) return nullptr;
  return &worldState.textureSlots[index];
}
