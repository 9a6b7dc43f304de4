// file_reads.cpp — the desktop program reads its files as they come: nothing holds a read.
#include "platform/platform.h"

namespace platform {

ReadFault BeforeFileRead(const char*) {
  return ReadFault::none;
}

}  // namespace platform
