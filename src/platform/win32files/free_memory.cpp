// Free heap memory handed back to the system: the process heap gives back what it can.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

void GiveBackFreeMemory() {
  HeapCompact(GetProcessHeap(), 0);
}

}  // namespace platform
