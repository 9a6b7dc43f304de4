// path_planner.cpp — allocation and release of the planner's arrays.
#include "world/path_planner.h"

#include <algorithm>

#include "world/world_sizes.h"

namespace {

// Contents stay undefined until a search sets them up.
template <typename T>
std::unique_ptr<T[]> Uninitialised(std::size_t count) {
  return std::make_unique_for_overwrite<T[]>(count);
}

}  // namespace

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
  nodeX = Uninitialised<std::int16_t>(levelCells);
  nodeY = Uninitialised<std::int16_t>(levelCells);
  nodeParent = Uninitialised<std::int32_t>(levelCells);
  nodeState = Uninitialised<std::uint8_t>(levelCells);
  nodeCost = Uninitialised<float>(levelCells);
  areaMap = Uninitialised<std::uint8_t>(levelCells);
  cellNode = Uninitialised<std::int32_t>(levelCells);
  stepX = Uninitialised<std::int32_t>(8);
  stepY = Uninitialised<std::int32_t>(8);
  stepCost = Uninitialised<float>(8);
  goalX = Uninitialised<std::int32_t>(unitCapacity);
  goalY = Uninitialised<std::int32_t>(unitCapacity);
  const std::size_t pathCells = static_cast<std::size_t>(unitCapacity) * pathCellsPerUnit;
  pathX = Uninitialised<std::int32_t>(pathCells);
  pathY = Uninitialised<std::int32_t>(pathCells);
  pathLength = Uninitialised<std::int32_t>(unitCapacity);
  pathCursor = Uninitialised<std::int32_t>(unitCapacity);
  pathSpare = Uninitialised<std::int32_t>(unitCapacity);
  std::fill_n(pathCursor.get(), unitCapacity, -9);
  std::fill_n(pathSpare.get(), unitCapacity, 0);
  marks = Uninitialised<PlannerMark>(plannerMarkCount);
  cells = Uninitialised<PlannerCell>(levelCells);
  SetDirectionOrder(0);
  busy = 0;
}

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
