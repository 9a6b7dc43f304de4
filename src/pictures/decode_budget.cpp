#include "pictures/decode_budget.h"

#include <algorithm>
#include <chrono>
#include <memory>

bool DecodeBudget::Take(std::uint64_t bytes, std::uint64_t limit, const std::atomic<bool>& cancel) {
  std::unique_lock lock(mutex_);
  // Cancelling does not wake the wait: it is looked at a few times a frame instead.
  while (held_ > 0 && held_ + bytes > limit) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    given_.wait_for(lock, std::chrono::milliseconds(5));
  }
  if (cancel.load(std::memory_order_relaxed)) return false;
  held_ += bytes;
  peak_ = std::max(peak_, held_);
  return true;
}

bool DecodeBudget::TryTake(std::uint64_t bytes, std::uint64_t limit) {
  const std::lock_guard lock(mutex_);
  if (held_ > 0 && held_ + bytes > limit) return false;
  held_ += bytes;
  peak_ = std::max(peak_, held_);
  return true;
}

void DecodeBudget::Give(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  given_.notify_all();
}

std::uint64_t DecodeBudget::Peak() {
  const std::lock_guard lock(mutex_);
  return peak_;
}

std::uint64_t DecodeBudget::Held() {
  const std::lock_guard lock(mutex_);
  return held_;
}

DecodeBudget& ProgramDecodeBudget() {
  // Never destroyed: decodes left behind and the thread that frees decode memory give back to it
  // while the program's statics are torn down at exit.
  alignas(DecodeBudget) static unsigned char storage[sizeof(DecodeBudget)];
  static DecodeBudget* const budget = std::construct_at(reinterpret_cast<DecodeBudget*>(storage));
  return *budget;
}

bool BudgetReservation::Take(std::uint64_t bytes, const std::atomic<bool>& cancel, bool waiting) {
  if (cancel.load(std::memory_order_relaxed)) return false;
  if (share_.budget == nullptr || bytes == 0) return true;
  const bool taken = waiting ? share_.budget->Take(bytes, share_.limit, cancel)
                             : share_.budget->TryTake(bytes, share_.limit);
  if (!taken) return false;
  taken_ += bytes;
  return true;
}

void BudgetReservation::Release() {
  if (share_.budget != nullptr && taken_ > 0) share_.budget->Give(taken_);
  taken_ = 0;
}
