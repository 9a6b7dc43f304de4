// file_reads.cpp — the desktop program reads its files and folders as they come: nothing
// holds a read or a lookup.
#include "platform/platform.h"

namespace platform {

ReadFault BeforeFileRead(const char*) {
  return ReadFault::none;
}

void BeforeMetadataCall(MetadataCall, const char*) {}

}  // namespace platform
