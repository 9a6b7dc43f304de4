// world_sizes.h — the fixed sizing values of the world state and its cell addressing.
//
// Every table of the world is allocated once at these sizes and never grows.
#pragma once

#include <cstddef>

inline constexpr int worldWidth = 256;         // cells along x and along y on every level
inline constexpr int levelCount = 180;         // levels, the third cell coordinate
inline constexpr int textureSlotCount = 3100;  // slots of the bitmap table
inline constexpr int unitCapacity = 3000;      // unit records; planner entries per unit
inline constexpr int auxRecordCount = 1000;    // records of the auxiliary table
inline constexpr int itemCapacity = 230000;    // item templates and instances
inline constexpr int roomStencilSide = 30;     // side of the square room stencil
inline constexpr int levelCells = worldWidth * worldWidth;  // cells of one level
inline constexpr int roomCapacity = levelCount * 6000;      // 6000 rooms per level
inline constexpr int pathCellsPerUnit = 1000;               // stored path cells per unit
inline constexpr int plannerMarkCount = 1000;               // marks of one search
inline constexpr int trigTableSize = 3600000;  // thousandths of a degree over ten turns
inline constexpr int consoleWordCount = 20;
inline constexpr int consoleTextBytes = 256;

// Index of cell (x, y, level) in both cell layers.
constexpr std::size_t CellIndex(int x, int y, int level) {
  return static_cast<std::size_t>(level) * levelCells + static_cast<std::size_t>(y) * worldWidth +
         static_cast<std::size_t>(x);
}
