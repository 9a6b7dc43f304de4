// trig_tables.cpp — sine and cosine by thousandths of a degree over ten turns.
//
// The factor is 3.141592653 / 180, a little below pi / 180; the world operations were tuned
// with it, so the tables keep it bit for bit.
//
// Filling them is the longest step of start-up, and nothing reads them before the world
// operations would. So start-up only creates them, and they are filled on a second thread,
// at the lowest priority, once the window shows its first frame (on a machine with few cores
// the fill would otherwise slow the window's opening and its first frame down). The tables are
// created and owned by the calling thread; the builder writes only their floats and is joined
// before anyone reads or releases them.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/platform.h"
#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

constexpr double kDegreeFactor = 0.017453292516666667;

// The thread filling the tables, joinable from its start until AwaitTrigTables; and whether
// tables were created and not yet given to a filler. Both touched only by the thread that
// runs start-up, the loop and exit.
std::thread builder;
bool fillPending = false;
// Set when the world is released before the builder is done: the rest is never read, so the
// builder stops instead of making the exit wait for a low-priority thread.
std::atomic<bool> stopFilling = false;

// Creates both tables, sine first, unless either exists; false when they existed.
bool CreateTrigTables() {
  if (worldState.sinTable || worldState.cosTable) return false;
  worldState.sinTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  worldState.cosTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  return true;
}

void FillTrigTables(float* sines, float* cosines) {
  for (int a = 0; a < trigTableSize; ++a) {
    if (a % 65536 == 0 && stopFilling.load(std::memory_order_relaxed)) return;
    const double angle = TrigTableAngle(a);
    sines[a] = static_cast<float>(std::sin(angle));
    cosines[a] = static_cast<float>(std::cos(angle));
  }
}

// The second thread: on spare time only, so that the window and the loop never wait for it.
void FillTrigTablesBeside(float* sines, float* cosines) {
  platform::YieldThreadToOthers();
  FillTrigTables(sines, cosines);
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
  builder = std::thread(FillTrigTablesBeside, worldState.sinTable.get(), worldState.cosTable.get());
}

void AbandonTrigTables() {
  stopFilling = true;
  if (builder.joinable()) builder.join();
  stopFilling = false;
  fillPending = false;
}

void AwaitTrigTables() {
  if (builder.joinable()) builder.join();
  if (fillPending) {
    fillPending = false;
    FillTrigTables(worldState.sinTable.get(), worldState.cosTable.get());
  }
}
