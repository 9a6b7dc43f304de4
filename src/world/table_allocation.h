// table_allocation.h — how the world's tables are allocated: zeroed or left as they come.
//
// The cleared world tables are tens of megabytes of which start-up touches a few pages.
// Taking them zeroed from the allocator (fresh pages are zero already) instead of writing
// zeros over new memory keeps start-up from faulting in every page. Only for plain records
// that are valid as all-zero bytes. A failed allocation throws like new does.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct FreeDeleter {
  void operator()(void* memory) const noexcept { std::free(memory); }
};

template <typename T>
using ZeroedTable = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
ZeroedTable<T> AllocateZeroedTable(std::size_t count) {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>,
                "only plain records start as zero bytes");
  void* memory = std::calloc(count, sizeof(T));
  if (memory == nullptr && count != 0) throw std::bad_alloc();
  return ZeroedTable<T>(static_cast<T*>(memory));
}

// A table whose contents stay undefined until the world operations set them.
template <typename T>
std::unique_ptr<T[]> AllocateUnclearedTable(std::size_t count) {
  return std::make_unique_for_overwrite<T[]>(count);
}
