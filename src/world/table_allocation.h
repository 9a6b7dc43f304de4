// table_allocation.h — how the world's tables are allocated: zeroed or left as they come.
//
// The cleared world tables are tens of megabytes of which start-up touches a few pages; they
// come zeroed from the allocator (platform/zeroed_memory.h). The others stay undefined until
// the world operations set them.
#pragma once

#include <memory>

#include "platform/zeroed_memory.h"

// A table whose contents stay undefined until the world operations set them.
template <typename T>
std::unique_ptr<T[]> AllocateUnclearedTable(std::size_t count) {
  return std::make_unique_for_overwrite<T[]>(count);
}
