// trig_tables.cpp — sine and cosine by thousandths of a degree over ten turns.
//
// The factor is 3.141592653 / 180, a little below pi / 180; the world operations were tuned
// with it, so the tables keep it bit for bit.
//
// Filling them is the longest step of start-up, and nothing reads them before the world
// operations would. So start-up only creates them, and they are filled on a second thread once
// the window shows its first frame (on a machine with few cores the fill would otherwise slow
// the window's opening and its first frame down). The tables are created and owned by the
// calling thread; the builder writes only their floats and is joined before anyone reads them.
// Released before it is done (the program ends), they are handed to the builder instead, which
// frees them as it stops: the end of the program never waits for it.
//
// The builder keeps the normal priority: a process ends only once each of its threads has run
// to its own end, and the last one tears the whole address space down, so with every core busy
// a thread of the lowest priority would hold the end of the program up for a second.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

constexpr double kDegreeFactor = 0.017453292516666667;

// What the builder shares with the thread that started it. The tables are the world's until
// they are released unfilled: then they are handed over here and go with the builder's end.
struct Fill {
  float* sines;
  float* cosines;
  std::atomic<bool> stop{false};  // the rest is never read
  std::unique_ptr<float[]> ownedSines;
  std::unique_ptr<float[]> ownedCosines;
};

// The thread filling the tables, joinable from its start until AwaitTrigTables or
// AbandonTrigTables, with what it fills; and whether tables were created and not yet given
// to a filler. Touched only by the thread that runs start-up, the loop and exit.
std::thread builder;
std::shared_ptr<Fill> fill;
bool fillPending = false;

// Creates both tables, sine first, unless either exists; false when they existed.
bool CreateTrigTables() {
  if (worldState.sinTable || worldState.cosTable) return false;
  worldState.sinTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  worldState.cosTable = std::make_unique_for_overwrite<float[]>(trigTableSize);
  return true;
}

void FillTrigTables(float* sines, float* cosines, const std::atomic<bool>* stop = nullptr) {
  for (int a = 0; a < trigTableSize; ++a) {
    if (stop != nullptr && a % 4096 == 0 && stop->load(std::memory_order_relaxed)) return;
    const double angle = TrigTableAngle(a);
    sines[a] = static_cast<float>(std::sin(angle));
    cosines[a] = static_cast<float>(std::cos(angle));
  }
}

// The second thread; it holds what it fills until it ends.
void FillTrigTablesBeside(std::shared_ptr<Fill> work) {
  FillTrigTables(work->sines, work->cosines, &work->stop);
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
  fill = std::make_shared<Fill>();
  fill->sines = worldState.sinTable.get();
  fill->cosines = worldState.cosTable.get();
  builder = std::thread(FillTrigTablesBeside, fill);
}

void AbandonTrigTables() {
  fillPending = false;
  if (!builder.joinable()) return;
  // The builder may get no time for long: it is not waited for, and frees the tables itself.
  fill->stop = true;
  fill->ownedSines = std::move(worldState.sinTable);
  fill->ownedCosines = std::move(worldState.cosTable);
  fill.reset();
  builder.detach();
}

void AwaitTrigTables() {
  if (builder.joinable()) {
    builder.join();
    fill.reset();
  }
  if (fillPending) {
    fillPending = false;
    FillTrigTables(worldState.sinTable.get(), worldState.cosTable.get());
  }
}
