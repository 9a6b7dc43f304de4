// The calling thread's scheduling priority: on Linux the nice value belongs to each thread,
// so the lowest one given to this thread alone leaves the rest of the program as it was.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

void YieldThreadToOthers() {
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, thread, 19);
}

}  // namespace platform
