// Pages made ready to be written: Windows has no call that faults in fresh private pages
// without writing them, and large pages there need a privilege users do not hold, so the pages
// fault in as the block is written.
#include <cstdint>

#include "platform/platform.h"

namespace platform {

void PreparePagesForWriting(std::uint8_t*, std::size_t) {}
void PreferLargePages(std::uint8_t*, std::size_t) {}

}  // namespace platform
