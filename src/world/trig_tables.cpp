// trig_tables.cpp — sine and cosine by thousandths of a degree over ten turns.
//
// The factor is 3.141592653 / 180, a little below pi / 180; the world operations were tuned
// with it, so the tables keep it bit for bit.
#include <cmath>
#include <memory>

#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

constexpr double kDegreeFactor = 0.017453292516666667;

}  // namespace

double TrigTableAngle(int a) {
  return static_cast<double>(a) * kDegreeFactor / 1000.0;
}

void BuildTrigTables() {
  if (worldState.sinTable || worldState.cosTable) return;
  worldState.sinTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  worldState.cosTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  float* sines = worldState.sinTable.get();
  float* cosines = worldState.cosTable.get();
  for (int a = 0; a < trigTableSize; ++a) {
    const double angle = TrigTableAngle(a);
    sines[a] = static_cast<float>(std::sin(angle));
    cosines[a] = static_cast<float>(std::cos(angle));
  }
}
