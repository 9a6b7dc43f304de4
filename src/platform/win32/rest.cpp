// rest.cpp — resting: not yet here; the loop polls at the refresh rate as before.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

void BeginInputPass() {}

void WaitForNews(std::chrono::steady_clock::time_point) {}

void WakeMainLoop() {}

}  // namespace platform
