/*
 * Sleeps a loop to a fixed cadence of refresh periods.
 */
#include "platform/refresh_pacer.h"

#include <thread>

namespace platform {

void RefreshPacer::Wait(double hertz) {
  using Clock = std::chrono::steady_clock;
  if (!(hertz > 0.0)) hertz = 60.0;
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
  const Clock::time_point due = last_ + period;
  if (Clock::now() < due) {
    std::this_thread::sleep_until(due);
    // Advancing to due, not to now, keeps oversleeping from drifting the cadence; 50 Hz gives a 20
    // ms period.
    last_ = due;
  } else {
    last_ = Clock::now();
  }
}

}  // namespace platform
