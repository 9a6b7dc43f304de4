// The calling thread's scheduling priority, lowered for this thread alone.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

void YieldThreadToOthers() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace platform
