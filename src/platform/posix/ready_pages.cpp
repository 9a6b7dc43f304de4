// Pages made ready to be written before a large block is filled. On Linux the block's whole
// large-page spans are offered to the kernel for large pages (MADV_HUGEPAGE, a fault and a
// table entry per 2 MB instead of per 4 KB), then faulted in at once (MADV_POPULATE_WRITE,
// since 5.14) without touching what they hold: far cheaper than a fault a page as the block is
// written, above all on virtual machines, where a first touch of fresh memory is slowest.
// Elsewhere, or on an older kernel, the pages fault in as they are written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

// The whole units inside a block, as [first, end); both 0 when there are none.
struct Range {
  std::uintptr_t first = 0;
  std::uintptr_t end = 0;
};

Range InsideIn(std::uintptr_t begin, std::size_t bytes, std::uintptr_t unit) {
  Range span{(begin + unit - 1) / unit * unit, (begin + bytes) / unit * unit};
  if (span.end <= span.first) return {};
  return span;
}

}  // namespace

void PreferLargePages(std::uint8_t* start, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (start == nullptr) return;
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const Range large = InsideIn(reinterpret_cast<std::uintptr_t>(start), bytes, kLargePage);
  // Advice only: where large pages are off, the pages stay as they are.
  if (large.end != 0) {
    madvise(reinterpret_cast<void*>(large.first), large.end - large.first, MADV_HUGEPAGE);
  }
#else
  (void)start;
  (void)bytes;
#endif
}

void PreparePagesForWriting(std::uint8_t* start, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (start == nullptr || pageSize <= 0) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  PreferLargePages(start, bytes);
  // The pages the block shares with other memory fault in as usual.
  const Range pages = InsideIn(begin, bytes, static_cast<std::uintptr_t>(pageSize));
  // A refusal (an older kernel, memory short) leaves the pages to fault in as written.
  if (pages.end != 0) {
    madvise(reinterpret_cast<void*>(pages.first), pages.end - pages.first, MADV_POPULATE_WRITE);
  }
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace platform
