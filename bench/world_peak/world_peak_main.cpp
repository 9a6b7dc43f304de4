// world_peak — the world's peak memory in a process of its own.
//
// Usage: tundralux_world_peak none|assets. Builds the world once (its trig tables filled) in a
// fresh start directory, without asset files or with the whole catalogue at 128 × 128, and
// prints the process's peak resident memory in MB. The world benchmark runs it, so that its
// figure does not carry the peak of whatever ran before in the benchmark's own process.
#include <sys/resource.h>

#include <cstdio>
#include <string_view>

#include "world/derived_tables.h"
#include "world/world_state.h"
#include "world_scratch.h"

int main(int argc, char** argv) {
  const bool assets = argc > 1 && std::string_view(argv[1]) == "assets";
  ScratchDirectory scratch;
  if (assets) WriteAllAssets(128);
  InitialiseWorld();
  AwaitTrigTables();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);  // kilobytes on Linux
  ReleaseWorld();
  return 0;
}
