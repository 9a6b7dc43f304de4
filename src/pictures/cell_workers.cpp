#include "pictures/cell_workers.h"

#include <algorithm>

namespace {

// One thread a core, at least two, so that a page decodes on all of them.
unsigned WorkerCount() {
  return std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

void CellWorkers::BeginPage(const std::vector<CellJob>& jobs) {
  {
    const std::lock_guard lock(mutex_);
    StartThreads();
    queue_.clear();
    for (const auto& worker : workers_) {
      if (!worker->decoding) continue;
      const bool wanted = std::any_of(jobs.begin(), jobs.end(), [&](const CellJob& job) {
        return job.key == worker->decoding;
      });
      if (!wanted) worker->cancel = true;
    }
    for (const CellJob& job : jobs) {
      // A cell whose reads failed is read again at each redraw, as a decode of every file would.
      if (const auto kept = cache_.Find(job.key); kept && kept->retry) cache_.Erase(job.key);
      // Finding a cell also makes it the most recently used: the page's cells go last.
      if (cache_.Find(job.key) || Decoding(job.key) || Queued(job.key)) continue;
      queue_.push_back(job);
    }
  }
  jobQueued_.notify_all();
}

std::shared_ptr<const CellSamples> CellWorkers::TryTake(const CellJob& job) {
  const std::lock_guard lock(mutex_);
  if (auto samples = TakeLocked(job)) return samples;
  // Nothing will decode it any more: a cell without a picture, so that no wait goes on.
  if (stopping_ || workers_.empty()) return std::make_shared<const CellSamples>();
  return nullptr;
}

std::shared_ptr<const CellSamples> CellWorkers::TakeLocked(const CellJob& job) {
  if (auto samples = cache_.Find(job.key)) return samples;
  // Cancelled or dropped from the cache since the page began: asked for again, first.
  if (!stopping_ && !workers_.empty() && !Decoding(job.key) && !Queued(job.key)) {
    queue_.push_front(job);
    jobQueued_.notify_one();
  }
  return nullptr;
}

std::uint64_t CellWorkers::Progress() {
  const std::lock_guard lock(mutex_);
  return progress_;
}

void CellWorkers::WaitForProgress(std::uint64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  jobDone_.wait_for(lock, timeout, [&] { return progress_ != seen || stopping_; });
}

void CellWorkers::Prefetch(const std::vector<CellJob>& jobs) {
  {
    const std::lock_guard lock(mutex_);
    if (workers_.empty()) return;
    for (const CellJob& job : jobs) {
      if (cache_.Contains(job.key) || Decoding(job.key) || Queued(job.key)) continue;
      queue_.push_back(job);
      queue_.back().prefetch = true;
    }
  }
  jobQueued_.notify_all();
}

void CellWorkers::CancelAll() {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  for (const auto& worker : workers_) worker->cancel = true;
}

void CellWorkers::Stop() {
  std::unique_lock lock(mutex_);
  if (workers_.empty()) return;
  BeginStopLocked();
  JoinStopped(lock);
}

bool CellWorkers::Stop(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  if (workers_.empty()) return true;
  BeginStopLocked();
  if (!jobDone_.wait_for(lock, patience, [this] { return running_ == 0; })) return false;
  JoinStopped(lock);
  return true;
}

void CellWorkers::BeginStopLocked() {
  stopping_ = true;
  queue_.clear();
  for (const auto& worker : workers_) worker->cancel = true;
  jobQueued_.notify_all();
  jobDone_.notify_all();
}

// Once stopping: waits for every thread to leave Run, joins them and makes ready for a start.
void CellWorkers::JoinStopped(std::unique_lock<std::mutex>& lock) {
  jobDone_.wait(lock, [this] { return running_ == 0; });
  lock.unlock();
  for (const auto& worker : workers_) worker->thread.join();
  lock.lock();
  workers_.clear();
  stopping_ = false;
}

void CellWorkers::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  jobDone_.wait(lock, [this] {
    return queue_.empty() && pendingWrites_.empty() && writing_ == 0 &&
           std::none_of(workers_.begin(), workers_.end(),
                        [](const auto& worker) { return worker->decoding.has_value(); });
  });
}

std::uint64_t CellWorkers::DecodesFinished() {
  const std::lock_guard lock(mutex_);
  return decodesFinished_;
}

std::uint64_t CellWorkers::DiskCellsRead() {
  const std::lock_guard lock(mutex_);
  return diskCellsRead_;
}

void CellWorkers::UseDiskTier(std::shared_ptr<CellDiskTier> tier) {
  const std::lock_guard lock(mutex_);
  diskTier_ = std::move(tier);
}

void CellWorkers::ClearCache() {
  const std::lock_guard lock(mutex_);
  cache_.Clear();
}

void CellWorkers::StartThreads() {
  if (!workers_.empty()) return;
  const unsigned count = WorkerCount();
  for (unsigned i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>());
  running_ = count;
  for (const auto& worker : workers_) {
    worker->thread = std::thread([this, &worker = *worker] { Run(worker); });
  }
}

void CellWorkers::Run(Worker& worker) {
  const platform::DecodingThread decoding;
  std::unique_lock lock(mutex_);
  for (;;) {
    jobQueued_.wait(lock,
                    [this] { return stopping_ || !queue_.empty() || !pendingWrites_.empty(); });
    // Cells decoded are written once no page waits for a decode, and before the threads end.
    if (!pendingWrites_.empty() && (stopping_ || !PageJobQueued())) {
      WriteOne(lock);
      continue;
    }
    if (stopping_) break;
    const CellJob job = std::move(queue_.front());
    queue_.pop_front();
    if (cache_.Contains(job.key) || Decoding(job.key)) {
      jobDone_.notify_all();  // the queue may just have run dry
      continue;
    }
    worker.decoding = job.key;
    worker.cancel = false;
    const std::shared_ptr<CellDiskTier> tier = diskTier_;
    lock.unlock();
    std::optional<CellSamples> kept;
    if (tier) kept = tier->Read(job.key);
    const bool fromDisk = kept.has_value();
    auto samples = std::make_shared<const CellSamples>(
        fromDisk ? std::move(*kept)
                 : SampleCell(job.path.c_str(), job.key.cellWidth, worker.cancel,
                              {&budget_, job.prefetch ? prefetchDecodeBytes_ : pageDecodeBytes_}));
    lock.lock();
    worker.decoding.reset();
    // A cancelled decode says nothing about the file: it is not remembered.
    const bool keep = fromDisk || !worker.cancel;
    if (keep) {
      cache_.Insert(job.key, samples);
      (fromDisk ? diskCellsRead_ : decodesFinished_) += 1;
      // Only what the file's content decided is kept for later runs.
      if (!fromDisk && tier && !samples->retry) {
        pendingWrites_.push_back({tier, job.key, std::move(samples)});
      }
    }
    progress_ += 1;
    jobDone_.notify_all();
  }
  running_ -= 1;
  jobDone_.notify_all();
}

void CellWorkers::WriteOne(std::unique_lock<std::mutex>& lock) {
  const PendingWrite write = std::move(pendingWrites_.front());
  pendingWrites_.pop_front();
  writing_ += 1;
  lock.unlock();
  write.tier->Write(write.key, *write.samples);
  lock.lock();
  writing_ -= 1;
  jobDone_.notify_all();
}

bool CellWorkers::PageJobQueued() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const CellJob& job) { return !job.prefetch; });
}

bool CellWorkers::Decoding(const CellKey& key) const {
  return std::any_of(workers_.begin(), workers_.end(),
                     [&](const auto& worker) { return worker->decoding == key; });
}

bool CellWorkers::Queued(const CellKey& key) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [&](const CellJob& job) { return job.key == key; });
}
