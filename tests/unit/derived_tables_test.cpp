/*
 * Checks the lookup tables built at start-up: the per-tile step costs and extra values from
 * BuildTileTables, and the sine and cosine tables from BuildTrigTables. It also checks the
 * eight-neighbour step orders that PathPlanner loads when constructed and through
 * SetDirectionOrder. The trig test compares every entry bit for bit with a direct evaluation of
 * the same expression, then checks that a repeat build keeps the same arrays. The direction test
 * rebuilds each expected order from kRing, a first neighbour and a turning sense.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "launcher_fixture.h"
#include "world/derived_tables.h"
#include "world/path_planner.h"
#include "world/world_state.h"

namespace {

using DerivedTablesTest = LauncherTest;

TEST_F(DerivedTablesTest, TileTablesHoldTheNamedCostsAndThreeElsewhere) {
  BuildTileTables();
  const std::pair<int, float> costs[] = {{0, 3},    {9, 3},     {10, 30},   {11, 332}, {12, 18},
                                         {13, 42},  {14, 16},   {15, 50},   {16, 28},  {17, 30},
                                         {18, 374}, {19, 548},  {20, 208},  {21, 15},  {22, 1},
                                         {23, 3},   {60, 3},    {61, 3000}, {62, 3},   {82, 20},
                                         {179, 3},  {180, 180}, {184, 180}, {185, 3},  {255, 3}};
  // Codes without a cost of their own, such as 0, 9, 23, 60 and 255 here, hold the cost 3.
  for (const auto& [code, cost] : costs) EXPECT_EQ(worldState.tileStepCost[code], cost) << code;
  EXPECT_EQ(worldState.tileExtraValue[10], 0.0f);
  EXPECT_EQ(worldState.tileExtraValue[11], 200.0f);
  EXPECT_EQ(worldState.tileExtraValue[12], 300.0f);
  EXPECT_EQ(worldState.tileExtraValue[13], 0.0f);
}

TEST_F(DerivedTablesTest, TrigTablesMatchThePlainFormulaToTheLastBit) {
  worldState.sinTable.reset();  // the fixture keeps tables an earlier start-up built
  worldState.cosTable.reset();
  BuildTrigTables();
  ASSERT_NE(worldState.sinTable, nullptr);
  ASSERT_NE(worldState.cosTable, nullptr);
  const float* sines = worldState.sinTable.get();
  const float* cosines = worldState.cosTable.get();
  // Sines and cosines in separate loops, so that each is the plain library call.
  int mismatches = 0;
  // Index a stands for a / 1000 of a step close to one degree, so 3600000 entries cover one turn;
  // a = 30000, for example, gives the sine 0.5 checked below.
  for (int a = 0; a < 3600000; ++a) {
    const float s = static_cast<float>(std::sin(a * 0.017453292516666667 / 1000));
    // memcmp compares bits, so even a zero of the other sign counts as a mismatch. Only the first
    // four mismatches are reported, but all of them are counted.
    if (std::memcmp(&s, &sines[a], sizeof s) != 0 && ++mismatches < 5) ADD_FAILURE() << a;
  }
  for (int a = 0; a < 3600000; ++a) {
    const float c = static_cast<float>(std::cos(a * 0.017453292516666667 / 1000));
    if (std::memcmp(&c, &cosines[a], sizeof c) != 0 && ++mismatches < 5) ADD_FAILURE() << a;
  }
  EXPECT_EQ(mismatches, 0);

  EXPECT_EQ(sines[0], 0.0f);
  EXPECT_EQ(cosines[0], 1.0f);
  EXPECT_EQ(sines[30000], 0.5f);
  EXPECT_EQ(sines[90000], 1.0f);
  // The factor sits a little below pi / 180, so the quarter and half turns miss zero.
  EXPECT_NEAR(cosines[90000], 2.95e-10, 0.01e-10);
  EXPECT_NEAR(sines[180000], 5.9e-10, 0.1e-10);
  EXPECT_EQ(cosines[180000], -1.0f);
  // The last entry lies one step short of a full turn, so its sine is small and negative.
  EXPECT_NEAR(sines[3599999], -1.75e-5, 0.01e-5);

  // A second build keeps the tables as they are.
  BuildTrigTables();
  // Equal pointers show that the build does nothing when the tables already exist.
  EXPECT_EQ(worldState.sinTable.get(), sines);
  EXPECT_EQ(worldState.cosTable.get(), cosines);
}

// The eight neighbours turning from +x towards +y.
constexpr int kRing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Gives the position of (x, y) in kRing, or -1 when it is none of the eight neighbours.
int RingIndex(int x, int y) {
  for (int k = 0; k < 8; ++k) {
    if (kRing[k][0] == x && kRing[k][1] == y) return k;
  }
  return -1;
}

TEST_F(DerivedTablesTest, DirectionOrdersTurnOnceAroundFromTheirFirstNeighbour) {
  PathPlanner planner;
  // Construction loads order 0.
  const int x0[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  const int y0[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  EXPECT_EQ(planner.directionOrder, 0);
  EXPECT_EQ(planner.busy, 0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(planner.stepX[k], x0[k]);
    EXPECT_EQ(planner.stepY[k], y0[k]);
    // The odd positions of order 0 are the diagonals, whose cost is close to the square root of
    // two.
    EXPECT_EQ(planner.stepCost[k], k % 2 == 0 ? 1.0f : 1.41419995f);
  }
  for (int u = 0; u < unitCapacity; ++u) {
    ASSERT_EQ(planner.pathCursor[u], -9);
    ASSERT_EQ(planner.pathSpare[u], 0);
  }

  struct Order {
    int firstX, firstY;
    int turn;  // +1 rising, -1 falling
  };
  const Order orders[8] = {{0, 1, -1}, {-1, 1, +1}, {0, -1, +1}, {-1, -1, -1},
                           {1, 0, +1}, {1, -1, -1}, {-1, 0, -1}, {-1, -1, +1}};
  for (int order = 0; order < 8; ++order) {
    SCOPED_TRACE(order);
    planner.SetDirectionOrder(order);
    EXPECT_EQ(planner.directionOrder, order);
    const int first = RingIndex(orders[order].firstX, orders[order].firstY);
    for (int k = 0; k < 8; ++k) {
      // Walks the ring from first in the turning sense. Adding 8 before the last modulo keeps a
      // falling turn inside 0..7: first 2, turn -1 and k 3 give (-1 % 8 + 8) % 8 = 7.
      const int ring = ((first + orders[order].turn * k) % 8 + 8) % 8;
      EXPECT_EQ(planner.stepX[k], kRing[ring][0]) << k;
      EXPECT_EQ(planner.stepY[k], kRing[ring][1]) << k;
      const bool diagonal = kRing[ring][0] != 0 && kRing[ring][1] != 0;
      EXPECT_EQ(planner.stepCost[k], diagonal ? 1.4142f : 1.0f) << k;
    }
  }

  // Orders outside 0..7 are recorded but load nothing.
  planner.SetDirectionOrder(5);
  for (int order : {8, -1}) {
    planner.SetDirectionOrder(order);
    EXPECT_EQ(planner.directionOrder, order);
    // Order 5 starts at (1, -1) and falls around the ring to end at (1, 0), and these values stay
    // loaded.
    EXPECT_EQ(planner.stepX[0], 1);
    EXPECT_EQ(planner.stepY[0], -1);
    EXPECT_EQ(planner.stepY[7], 0);
  }
}

}  // namespace
