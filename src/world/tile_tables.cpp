// tile_tables.cpp — path cost and extra value of each tile code.
#include <algorithm>
#include <array>

#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

// One listed tile code and the step cost it is given in place of the default.
struct TileCost {
  int code;
  float cost;
};

// Codes not listed cost 3.
constexpr float kDefaultStepCost = 3.0f;
// Codes index tileStepCost directly, so the table must hold at least 185 entries for code 184.
constexpr std::array<TileCost, 20> kTileStepCosts = {{
    {10, 30}, {11, 332},  {12, 18},   {13, 42},   {14, 16},   {15, 50},   {16, 28},
    {17, 30}, {18, 374},  {19, 548},  {20, 208},  {21, 15},   {22, 1},    {61, 3000},
    {82, 20}, {180, 180}, {181, 180}, {182, 180}, {183, 180}, {184, 180},
}};

}  // namespace

// All entries are set to 3 first and then the listed codes are overwritten; for example, code 22
// costs 1 while unlisted code 23 keeps 3. tileExtraValue gets its first ten entries zeroed plus
// entries 11 and 12; entry 10 and anything above 12 are left as they were.
void BuildTileTables() {
  std::fill(std::begin(worldState.tileStepCost), std::end(worldState.tileStepCost),
            kDefaultStepCost);
  for (const TileCost& tile : kTileStepCosts) worldState.tileStepCost[tile.code] = tile.cost;
  std::fill_n(worldState.tileExtraValue, 10, 0.0f);
  worldState.tileExtraValue[11] = 200.0f;
  worldState.tileExtraValue[12] = 300.0f;
}
