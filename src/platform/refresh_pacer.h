// refresh_pacer.h — the clock behind WaitForNextRefresh, shared by the desktop backends.
//
// Each backend knows its display's refresh rate; the waiting itself is the same everywhere:
// one period after the previous wait ended, or at once when the caller is late already (it
// spent the period drawing or pausing).
#pragma once

#include <chrono>

namespace platform {

class RefreshPacer {
 public:
  // Sleeps until a period of 1 / hertz seconds has passed since the previous Wait returned.
  // A rate of 0 or less counts as 60 Hz.
  void Wait(double hertz);

 private:
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace platform
