#include "pictures/cell_samples.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pictures/picture_limits.h"
#include "pictures/picture_sampling.h"
#include "platform/platform.h"

namespace {

// A decode that held this much gives it back to the system as it ends.
constexpr std::uint64_t kGiveBackAfterBytes = std::uint64_t{8} << 20;

// Takes the wanted rows of a decode and keeps the sampled columns of each.
class CellSampler final : public platform::PictureRowSink {
 public:
  CellSampler(int cellWidth, const std::atomic<bool>& cancel, BudgetShare share,
              CellSamples& samples, bool* deferred)
      : cellWidth_(cellWidth),
        cancel_(cancel),
        reserved_(share),
        samples_(samples),
        deferred_(deferred) {}

  CellSampler(const CellSampler&) = delete;
  CellSampler& operator=(const CellSampler&) = delete;

  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>& columns) override {
    const float step = ReducedPictureStep(width, height, cellWidth_);
    const auto keep = [](std::vector<std::uint32_t>& into) {
      return [&into](std::int64_t, std::uint32_t position) {
        into.push_back(position);
        return true;
      };
    };
    WalkSamplePositions(width, step, keep(sourceColumns_));
    WalkSamplePositions(height, step, keep(sourceRows_));
    samples_.width = width;
    samples_.height = height;
    samples_.columns = static_cast<std::uint32_t>(sourceColumns_.size());
    samples_.rows = static_cast<std::uint32_t>(sourceRows_.size());
    samples_.rgb.assign(sourceColumns_.size() * sourceRows_.size() * 3, 0);
    // The walk never goes back, so its rows and columns are ascending; a small picture repeats
    // some.
    rows.assign(sourceRows_.begin(), sourceRows_.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    columns.assign(sourceColumns_.begin(), sourceColumns_.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    // Where each sample column's pixel lies among the columns handed over.
    columnSlots_.clear();
    for (const std::uint32_t x : sourceColumns_) {
      columnSlots_.push_back(static_cast<std::uint32_t>(
          std::lower_bound(columns.begin(), columns.end(), x) - columns.begin()));
    }
  }

  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    const auto [first, last] = std::equal_range(sourceRows_.begin(), sourceRows_.end(), row);
    for (auto sampleRow = first; sampleRow != last; ++sampleRow) {
      const std::size_t ty = static_cast<std::size_t>(sampleRow - sourceRows_.begin());
      std::uint8_t* out = samples_.rgb.data() + ty * sourceColumns_.size() * 3;
      for (const std::uint32_t slot : columnSlots_) {
        std::memcpy(out, rgba + std::size_t{slot} * 4, 3);
        out += 3;
      }
    }
  }

  bool Cancelled() const override { return cancel_.load(std::memory_order_relaxed); }

  bool Reserve(std::uint64_t bytes) override {
    if (deferred_ == nullptr) return reserved_.Take(bytes, cancel_);
    *deferred_ = !reserved_.Take(bytes, cancel_, false);
    return !*deferred_;
  }

  std::uint64_t Reserved() const { return reserved_.Taken(); }

 private:
  int cellWidth_;
  const std::atomic<bool>& cancel_;
  BudgetReservation reserved_;  // given back when the decode is over, however it ended
  CellSamples& samples_;
  bool* deferred_;                            // null: the budget is waited for
  std::vector<std::uint32_t> sourceColumns_;  // the source column of each sample column
  std::vector<std::uint32_t> sourceRows_;     // the source row of each sample row
  std::vector<std::uint32_t> columnSlots_;    // each sample column's pixel in a row handed over
};

}  // namespace

float ReducedPictureStep(std::uint32_t width, std::uint32_t height, int cellWidth) {
  const float longer = static_cast<float>(std::max(width, height));
  return 1.0f / (0.5f / (longer / static_cast<float>(cellWidth)));
}

CellSampleCounts CountCellSamples(std::uint32_t width, std::uint32_t height, int cellWidth) {
  const float step = ReducedPictureStep(width, height, cellWidth);
  const auto count = [step](std::uint32_t length) {
    std::uint32_t samples = 0;
    WalkSamplePositions(length, step, [&samples](std::int64_t, std::uint32_t) {
      samples += 1;
      return true;
    });
    return samples;
  };
  return {count(width), count(height)};
}

CellSamples SampleCell(const char* path, int cellWidth, const std::atomic<bool>& cancel,
                       BudgetShare share, bool* deferred) {
  if (deferred != nullptr) *deferred = false;
  CellSamples samples;
  platform::DecodeResult result = platform::DecodeResult::failed;
  try {
    CellSampler sampler(cellWidth, cancel, share, samples, deferred);
    result = platform::DecodePictureRows(path, kMaxPicturePixels, sampler);
    // What a large decode held goes back to the system at once: the allocator would keep it
    // for this thread, beside what the other workers' decodes hold, and the page's peak would
    // be the sum of their largest rather than what runs at once.
    if (sampler.Reserved() >= kGiveBackAfterBytes) platform::GiveBackFreeMemory();
  } catch (const std::bad_alloc&) {
    // No memory for this decode now: nothing is known about the file.
  }
  if (result != platform::DecodeResult::ok) {
    CellSamples none;
    none.retry = result == platform::DecodeResult::failed;
    return none;
  }
  samples.decoded = true;
  return samples;
}

void DrawCellSamples(const CellSamples& samples, int x, int y, ElementId id) {
  // A step of 1 walks the samples one by one: the same blocks as the walk over the picture.
  const SampledPicture sampled{samples.rgb.data(), samples.columns, samples.rows, 3};
  DrawSampledPicture(sampled, 1.0f, x, y, id);
}
