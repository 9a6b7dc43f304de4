// path_planner.h — the working arrays of a best-first path search over one level and the
// stored paths of every unit.
//
// Construction allocates every array, marks every unit as having no path and loads
// direction order 0; ReleaseArrays gives the arrays back in the order they were made. The
// search itself belongs to the world operations; only the set-up lives here.
#pragma once

#include <cstdint>
#include <memory>

struct PlannerMark {
  std::uint8_t active;
  std::int32_t first, second;
  float weight;
  std::int32_t third, fourth;

  void Reset() {
    active = 0;
    first = second = third = fourth = -1;
    weight = -1.0f;
  }
};

struct PlannerCell {
  std::uint8_t active;
  std::int32_t values[4];

  void Reset() {
    active = 0;
    for (std::int32_t& value : values) value = -1;
  }
};

class PathPlanner {
 public:
  PathPlanner();
  // Releases every array in construction order; the object stays, with no arrays.
  void ReleaseArrays();
  // Loads direction order 0 to 7 into stepX, stepY and stepCost; any other order is only
  // recorded in directionOrder.
  void SetDirectionOrder(std::int32_t order);

  std::unique_ptr<std::int16_t[]> nodeX, nodeY;  // levelCells each, by node number
  std::unique_ptr<std::int32_t[]> nodeParent;    // 0 for the start node
  std::unique_ptr<std::uint8_t[]> nodeState;     // 0 open, 9 expanded
  std::unique_ptr<float[]> nodeCost;
  std::unique_ptr<std::int32_t[]> cellNode;      // node number recorded per cell
  std::unique_ptr<std::int32_t[]> goalX, goalY;  // per unit
  std::unique_ptr<std::int32_t[]> pathX, pathY;  // unit u's cells start at u × 1000
  std::unique_ptr<std::int32_t[]> pathLength;
  std::unique_ptr<std::int32_t[]> pathCursor;  // -9: the unit has no path
  std::unique_ptr<std::int32_t[]> pathSpare;
  std::int32_t startX, startY, endX, endY;
  std::int32_t areaX, areaY, areaSide;
  std::unique_ptr<std::int32_t[]> stepX, stepY;  // the eight neighbour offsets
  std::unique_ptr<float[]> stepCost;
  std::int32_t directionOrder;
  std::unique_ptr<std::uint8_t[]> areaMap;
  std::unique_ptr<PlannerMark[]> marks;
  std::unique_ptr<PlannerCell[]> cells;
  std::int32_t markCount;
  std::int32_t searchLevel;
  std::int32_t mode;
  std::int32_t currentNode;
  std::int32_t nodeCount;
  std::int32_t firstOpen;
  float bestCost;
  std::int32_t bestNode;
  std::uint8_t found;
  std::uint8_t scanFlag;
  std::uint8_t busy;
  std::int32_t resultX, resultY;
  std::int32_t resultState;
  float resultCost;
  std::int32_t scanCursor;
  std::int32_t openFound;
};
