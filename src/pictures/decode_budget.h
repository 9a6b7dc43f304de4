// decode_budget.h — the memory that picture decodes hold, shared by every decode of the program.
//
// A decode holds memory beyond what it delivers: a row or a block of a BMP's stored rows, the
// coefficients of a progressive or multi-scan JPEG, the library's working rows, a whole
// picture's pixels for the viewer, the Windows loader's bitmap. Each decode reserves that much
// here once it has read the header and before it allocates, and waits while the decodes
// already running hold too much; so two huge pictures are never decoded side by side, whether
// they are cells, the prefetch, the picture under a resting pointer or the viewer's.
//
// The limits say how much: the page shown and the viewer decode within kShownDecodeBytes, the
// prefetch, which nobody waits for, within kPrefetchDecodeBytes. A picture larger than its limit
// is decoded alone. The picture buffer, fixed in size and held for the whole run, is not
// counted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Two of the largest photos people keep (a progressive 5120 × 2880 in 4:4:4 holds 88 MB of
// coefficients, an 18-megapixel one in 4:2:2 72 MB) still decode together, as they must for a
// page to be ready in half the time of one thread: such decodes are the page's longest, and one
// after the other they would be its critical path. Two larger still are decoded one after the
// other, and a worker that would wait for the budget decodes a smaller picture meanwhile
// (cell_workers.h).
inline constexpr std::uint64_t kShownDecodeBytes = std::uint64_t{160} << 20;
inline constexpr std::uint64_t kPrefetchDecodeBytes = std::uint64_t{80} << 20;

class DecodeBudget {
 public:
  // Waits until bytes more keep what is held within limit, or until nothing is held (a
  // picture larger than the limit is decoded alone); false, taking nothing, once cancel is
  // set.
  bool Take(std::uint64_t bytes, std::uint64_t limit, const std::atomic<bool>& cancel);
  // The same without waiting: false, taking nothing, where Take would wait.
  bool TryTake(std::uint64_t bytes, std::uint64_t limit);
  void Give(std::uint64_t bytes);
  // The most ever held at once, and what is held now (tests and benchmarks).
  std::uint64_t Peak();
  std::uint64_t Held();

 private:
  std::mutex mutex_;
  std::condition_variable given_;
  std::uint64_t held_ = 0;
  std::uint64_t peak_ = 0;
};

// The one budget every decode of the program reserves from.
DecodeBudget& ProgramDecodeBudget();

// A decode's part in a budget: it may take memory while what is held stays within limit.
struct BudgetShare {
  DecodeBudget* budget = nullptr;  // none: no limit
  std::uint64_t limit = 0;
};

// What one decode has taken from its share, given back when it ends, however it ended.
class BudgetReservation {
 public:
  explicit BudgetReservation(BudgetShare share) : share_(share) {}
  ~BudgetReservation() { Release(); }
  BudgetReservation(const BudgetReservation&) = delete;
  BudgetReservation& operator=(const BudgetReservation&) = delete;

  // Takes bytes more (waiting as DecodeBudget::Take does); false once cancel is set. With
  // waiting false, takes them only if that needs no wait.
  bool Take(std::uint64_t bytes, const std::atomic<bool>& cancel, bool waiting = true);
  void Release();
  // What it holds now.
  std::uint64_t Taken() const { return taken_; }

 private:
  BudgetShare share_;
  std::uint64_t taken_ = 0;
};
