// direction_orders.cpp — the eight orders in which the path search tries a cell's neighbours.
//
// Each order visits all eight neighbours once, turning one way from its first. Varying the
// order between searches keeps units from always preferring the same side.
#include <array>

#include "world/path_planner.h"

namespace {

struct Offset {
  std::int8_t x, y;
};

using DirectionOrder = std::array<Offset, 8>;

constexpr std::array<DirectionOrder, 8> kDirectionOrders = {{
    {{{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}},  // falling
    {{{-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}}},  // rising
    {{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}},  // rising
    {{{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}}},  // falling
    {{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}},  // rising
    {{{1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}}},  // falling
    {{{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}}},  // falling
    {{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}},  // rising
}};

// A diagonal step costs 1.4142 as written, not the float nearest to the square root of two.
constexpr float kOrthogonalStepCost = 1.0f;
constexpr float kDiagonalStepCost = 1.4142f;

}  // namespace

void PathPlanner::SetDirectionOrder(std::int32_t order) {
  directionOrder = order;
  if (order < 0 || order >= static_cast<std::int32_t>(kDirectionOrders.size())) return;
  if (!stepX || !stepY || !stepCost) return;  // arrays already released
  const DirectionOrder& offsets = kDirectionOrders[static_cast<std::size_t>(order)];
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    stepX[k] = offsets[k].x;
    stepY[k] = offsets[k].y;
    const bool diagonal = offsets[k].x != 0 && offsets[k].y != 0;
    stepCost[k] = diagonal ? kDiagonalStepCost : kOrthogonalStepCost;
  }
}
