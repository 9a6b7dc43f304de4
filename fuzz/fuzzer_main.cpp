// fuzzer_main.cpp — libFuzzer's entry for one target; the build names the target's entry
// function in TUNDRALUX_FUZZ_ENTRY.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TUNDRALUX_FUZZ_ENTRY(data, size);
  return 0;
}
