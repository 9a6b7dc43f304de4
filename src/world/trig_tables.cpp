// trig_tables.cpp — sine and cosine by thousandths of a degree over ten turns.
//
// The factor is 3.141592653 / 180, a little below pi / 180; the world operations were tuned
// with it, so the tables keep it bit for bit.
//
// Filling them is the longest step of start-up, and nothing reads them before the world
// operations would. So start-up only creates them, and they are filled on a second thread
// once the window shows its first frame (on a machine with few cores the fill would
// otherwise slow the window's opening down). The tables are created and owned by the calling
// thread; the builder writes only their floats and is joined before anyone reads or releases
// them.
#include <cmath>
#include <memory>
#include <thread>

#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

constexpr double kDegreeFactor = 0.017453292516666667;

// The thread filling the tables, joinable from its start until AwaitTrigTables; and whether
// tables were created and not yet given to a filler. Both touched only by the thread that
// runs start-up, the loop and exit.
std::thread builder;
bool fillPending = false;

// Creates both tables, sine first, unless either exists; false when they existed.
bool CreateTrigTables() {
  if (worldState.sinTable || worldState.cosTable) return false;
  worldState.sinTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  worldState.cosTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  return true;
}

void FillTrigTables(float* sines, float* cosines) {
  for (int a = 0; a < trigTableSize; ++a) {
    const double angle = TrigTableAngle(a);
    sines[a] = static_cast<float>(std::sin(angle));
    cosines[a] = static_cast<float>(std::cos(angle));
  }
}

}  // namespace

double TrigTableAngle(int a) {
  return static_cast<double>(a) * kDegreeFactor / 1000.0;
}

void BuildTrigTables() {
  AwaitTrigTables();
  if (!CreateTrigTables()) return;
  FillTrigTables(worldState.sinTable.get(), worldState.cosTable.get());
}

void CreateTrigTablesToFillLater() {
  AwaitTrigTables();
  fillPending = CreateTrigTables();
}

void StartFillingTrigTables() {
  if (!fillPending || builder.joinable()) return;
  fillPending = false;
  builder = std::thread(FillTrigTables, worldState.sinTable.get(), worldState.cosTable.get());
}

void AwaitTrigTables() {
  if (builder.joinable()) builder.join();
  if (fillPending) {
    fillPending = false;
    FillTrigTables(worldState.sinTable.get(), worldState.cosTable.get());
  }
}
