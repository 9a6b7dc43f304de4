// path_planner.cpp — allocation and release of the planner's arrays.
#include "world/path_planner.h"

#include <algorithm>

#include "world/table_allocation.h"
#include "world/world_sizes.h"

// Every scalar starts at zero. The arrays come uncleared, so their contents are undefined until
// the search writes them, except pathCursor, pathSpare and the three step arrays, which the body
// fills.
PathPlanner::PathPlanner()
    : startX(0),
      startY(0),
      endX(0),
      endY(0),
      areaX(0),
      areaY(0),
      areaSide(0),
      directionOrder(0),
      markCount(0),
      searchLevel(0),
      mode(0),
      currentNode(0),
      nodeCount(0),
      firstOpen(0),
      bestCost(0.0f),
      bestNode(0),
      found(0),
      scanFlag(0),
      busy(0),
      resultX(0),
      resultY(0),
      resultState(0),
      resultCost(0.0f),
      scanCursor(0),
      openFound(0) {
  // One entry per cell of a level (256 × 256 = 65536), so a single search can number at most that
  // many nodes.
  nodeX = AllocateUnclearedTable<std::int16_t>(levelCells);
  nodeY = AllocateUnclearedTable<std::int16_t>(levelCells);
  nodeParent = AllocateUnclearedTable<std::int32_t>(levelCells);
  nodeState = AllocateUnclearedTable<std::uint8_t>(levelCells);
  nodeCost = AllocateUnclearedTable<float>(levelCells);
  areaMap = AllocateUnclearedTable<std::uint8_t>(levelCells);
  cellNode = AllocateUnclearedTable<std::int32_t>(levelCells);
  stepX = AllocateUnclearedTable<std::int32_t>(8);
  stepY = AllocateUnclearedTable<std::int32_t>(8);
  stepCost = AllocateUnclearedTable<float>(8);
  goalX = AllocateUnclearedTable<std::int32_t>(unitCapacity);
  goalY = AllocateUnclearedTable<std::int32_t>(unitCapacity);
  // 3000 units × 1000 cells gives 3,000,000 entries for each of pathX and pathY, with the product
  // computed in size_t.
  const std::size_t pathCells = static_cast<std::size_t>(unitCapacity) * pathCellsPerUnit;
  pathX = AllocateUnclearedTable<std::int32_t>(pathCells);
  pathY = AllocateUnclearedTable<std::int32_t>(pathCells);
  pathLength = AllocateUnclearedTable<std::int32_t>(unitCapacity);
  pathCursor = AllocateUnclearedTable<std::int32_t>(unitCapacity);
  pathSpare = AllocateUnclearedTable<std::int32_t>(unitCapacity);
  // Sets -9 for every unit so that no unit starts with a path, and zeroes pathSpare.
  std::fill_n(pathCursor.get(), unitCapacity, -9);
  std::fill_n(pathSpare.get(), unitCapacity, 0);
  marks = AllocateUnclearedTable<PlannerMark>(plannerMarkCount);
  cells = AllocateUnclearedTable<PlannerCell>(levelCells);
  // The step arrays must exist before this call, because SetDirectionOrder skips the fill when
  // they are null; here it loads order 0 so the step arrays never hold undefined values.
  SetDirectionOrder(0);
  busy = 0;
}

// Each reset leaves its pointer null, so a later SetDirectionOrder only records the order, and a
// second ReleaseArrays does nothing further.
void PathPlanner::ReleaseArrays() {
  nodeX.reset();
  nodeY.reset();
  nodeParent.reset();
  nodeState.reset();
  nodeCost.reset();
  areaMap.reset();
  cellNode.reset();
  stepX.reset();
  stepY.reset();
  stepCost.reset();
  goalX.reset();
  goalY.reset();
  pathX.reset();
  pathY.reset();
  pathLength.reset();
  pathCursor.reset();
  pathSpare.reset();
  marks.reset();
  cells.reset();
}
