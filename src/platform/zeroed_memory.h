// zeroed_memory.h — large blocks that must start as zero bytes, taken zeroed from the
// allocator.
//
// Fresh pages are zero already: asking the allocator for zeroed memory (calloc) instead of
// writing zeros over new memory keeps start-up from faulting in every page of the screen
// planes and of the world's cleared tables before anything is drawn into them. Only for plain
// records that are valid as all-zero bytes. A failed allocation throws like new does. The
// same on every platform; it sits here, below display and world, so both can use it.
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
