// bench_timing.h — what the side-by-side benchmarks time with: a piece of work's wall time, and
// the median of a series (robust to the shared machine's stalls).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <typename Work>
double MillisecondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

inline double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}
