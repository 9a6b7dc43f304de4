// Free heap memory handed back to the system. glibc keeps what large decodes freed (its
// threshold for separate mappings grows with every large block freed), so it is trimmed by
// hand; other C libraries give it back on their own.
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/platform.h"

namespace platform {

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
