#include "pictures/cell_workers.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// One thread a core, at least two, so that a page decodes on all of them.
unsigned WorkerCount() {
  return std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

// The smallest files first, so that the first pictures are on screen within a fraction of the
// page's time even when the page begins with its largest; then the rest from the largest down,
// so that the workers end together rather than one of them decoding a large file alone at the
// end.
void FillingInOrder(std::vector<CellJob>& jobs) {
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const CellJob& a, const CellJob& b) { return a.key.size < b.key.size; });
  const std::size_t first = (jobs.size() + 3) / 4;
  std::reverse(jobs.begin() + static_cast<std::ptrdiff_t>(first), jobs.end());
}

void CellWorkers::BeginPage(const std::vector<CellJob>& jobs) {
  {
    const std::lock_guard lock(mutex_);
    StartThreads();
    BeginPageLocked(jobs);
  }
  jobQueued_.notify_all();
}

void CellWorkers::BeginPageLocked(const std::vector<CellJob>& jobs) {
  queue_.clear();
  for (const auto& worker : workers_) {
    if (!worker->decoding) continue;
    const bool wanted = std::any_of(
        jobs.begin(), jobs.end(), [&](const CellJob& job) { return job.key == worker->decoding; });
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

std::shared_ptr<CellLookup> CellWorkers::LookUp(std::vector<std::string> paths, int cellWidth,
                                                bool prefetch) {
  auto lookup = std::make_shared<CellLookup>();
  lookup->jobs.resize(paths.size());
  lookup->paths = std::move(paths);
  lookup->cellWidth = cellWidth;
  lookup->prefetch = prefetch;
  lookup->asked = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(mutex_);
    StartThreads();
    if (!prefetch) {
      writesDropped_ = false;
      // A new page: nothing asked for before is wanted any more, but a running decode may be
      // of one of its cells, so it goes on until the page's jobs are known.
      for (const auto& earlier : lookups_) earlier->cancelled = true;
      lookups_.clear();
      queue_.clear();
    }
    const bool nothingToLookUp = std::all_of(lookup->paths.begin(), lookup->paths.end(),
                                             [](const std::string& path) { return path.empty(); });
    if (nothingToLookUp) {
      lookup->claimed = lookup->finished = lookup->paths.size();
      if (!prefetch) BeginPageLocked({});
      progress_ += 1;
    } else if (prefetch) {
      lookups_.push_back(lookup);
    } else {
      lookups_.push_front(lookup);
    }
  }
  jobQueued_.notify_all();
  jobDone_.notify_all();
  return lookup;
}

bool CellWorkers::StillWanted(const std::shared_ptr<CellLookup>& lookup) {
  const std::lock_guard lock(mutex_);
  return !lookup->cancelled && !stopping_ && !workers_.empty();
}

void CellWorkers::HoldLookups() {
  const std::lock_guard lock(mutex_);
  lookupsHeld_ += 1;
}

void CellWorkers::ResumeLookups() {
  {
    const std::lock_guard lock(mutex_);
    if (lookupsHeld_ > 0) lookupsHeld_ -= 1;
  }
  jobQueued_.notify_all();
}

std::optional<std::vector<std::optional<CellJob>>> CellWorkers::LookedUp(
    const std::shared_ptr<CellLookup>& lookup) {
  const std::lock_guard lock(mutex_);
  if (lookup->finished == lookup->paths.size()) return lookup->jobs;
  if (stopping_ || workers_.empty()) {
    return std::vector<std::optional<CellJob>>(lookup->paths.size());
  }
  return std::nullopt;
}

// A lookup with a file nobody has claimed yet: a page's before anything, a prefetch's only
// once no page job waits; none while lookups are held.
std::shared_ptr<CellLookup> CellWorkers::NextLookup() const {
  if (lookupsHeld_ > 0) return nullptr;
  for (const auto& lookup : lookups_) {
    if (lookup->claimed == lookup->paths.size()) continue;
    if (!lookup->prefetch || !PageJobQueued()) return lookup;
  }
  return nullptr;
}

// Looks up one file of the lookup; the worker that finishes the lookup hands its jobs out.
void CellWorkers::LookUpOne(std::unique_lock<std::mutex>& lock,
                            const std::shared_ptr<CellLookup>& lookup) {
  const std::size_t index = lookup->claimed++;
  lookingUp_ += 1;
  const std::string& path = lookup->paths[index];
  std::optional<CellJob> job;
  if (!lookup->cancelled && !path.empty()) {
    lock.unlock();
    platform::FileIdentity identity;
    if (platform::GetFileIdentity(path.c_str(), identity) && identity.regular) {
      job = CellJob{CellKeyOf(path, identity, lookup->cellWidth), identity, lookup->prefetch};
    }
    lock.lock();
  }
  lookingUp_ -= 1;
  lookup->jobs[index] = std::move(job);
  lookup->finished += 1;
  if (lookup->finished == lookup->paths.size()) {
    std::erase(lookups_, lookup);
    if (!lookup->cancelled && !stopping_) {
      std::vector<CellJob> jobs;
      for (const auto& found : lookup->jobs) {
        if (found) jobs.push_back(*found);
      }
      if (lookup->prefetch) {
        PrefetchLocked(jobs);
      } else {
        FillingInOrder(jobs);
        BeginPageLocked(jobs);
      }
    }
    progress_ += 1;
    jobQueued_.notify_all();
  }
  jobDone_.notify_all();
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
    PrefetchLocked(jobs);
  }
  jobQueued_.notify_all();
}

void CellWorkers::PrefetchLocked(const std::vector<CellJob>& jobs) {
  for (const CellJob& job : jobs) {
    if (cache_.Contains(job.key) || Decoding(job.key) || Queued(job.key)) continue;
    queue_.push_back(job);
    queue_.back().prefetch = true;
  }
}

void CellWorkers::DropUnwrittenCells() {
  const std::lock_guard lock(mutex_);
  pendingWrites_.clear();
  writesDropped_ = true;
}

void CellWorkers::CancelAll() {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  for (const auto& lookup : lookups_) lookup->cancelled = true;
  lookups_.clear();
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
  for (const auto& lookup : lookups_) lookup->cancelled = true;
  lookups_.clear();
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
    return queue_.empty() && lookups_.empty() && lookingUp_ == 0 && pendingWrites_.empty() &&
           writing_ == 0 && std::none_of(workers_.begin(), workers_.end(), [](const auto& worker) {
             return worker->decoding.has_value();
           });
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
    // The workers have run out of work: the memory the decodes held goes back to the system,
    // rather than stay with the process for good.
    if (trimDue_ && !HasWork() && !std::any_of(workers_.begin(), workers_.end(), [](const auto& w) {
          return w->decoding.has_value();
        })) {
      trimDue_ = false;
      lock.unlock();
      platform::GiveBackFreeMemory();
      lock.lock();
      continue;
    }
    jobQueued_.wait(lock, [this] { return HasWork(); });
    // Cells decoded are written once no page waits for a lookup or a decode, and before the
    // threads end.
    const std::shared_ptr<CellLookup> lookup = stopping_ ? nullptr : NextLookup();
    const bool pageWaits = PageJobQueued() || (lookup && !lookup->prefetch);
    if (!pendingWrites_.empty() && (stopping_ || !pageWaits)) {
      WriteOne(lock);
      continue;
    }
    if (stopping_) break;
    if (lookup) {
      LookUpOne(lock, lookup);
      continue;
    }
    if (queue_.empty()) continue;
    // Right after giving way, the smallest file queued: the likeliest to fit beside the decode
    // that holds the budget.
    auto next = queue_.begin();
    if (worker.deferredLast) {
      next = std::min_element(queue_.begin(), queue_.end(), [](const CellJob& a, const CellJob& b) {
        return a.key.size < b.key.size;
      });
    }
    const CellJob job = std::move(*next);
    queue_.erase(next);
    if (cache_.Contains(job.key) || Decoding(job.key)) {
      jobDone_.notify_all();  // the queue may just have run dry
      continue;
    }
    worker.decoding = job.key;
    worker.cancel = false;
    // A decode that would wait for the budget gives way to a smaller one instead, which then
    // waits if it must (so that no worker spins): the other worker's large decode runs beside
    // smaller ones, not beside an idle core, and the large one is tried again first.
    const bool mayDefer = !queue_.empty() && !worker.deferredLast;
    const std::shared_ptr<CellDiskTier> tier = diskTier_;
    lock.unlock();
    std::optional<CellSamples> kept;
    if (tier) kept = tier->Read(job.key);
    const bool fromDisk = kept.has_value();
    bool deferred = false;
    auto samples = std::make_shared<const CellSamples>(
        fromDisk ? std::move(*kept)
                 : SampleCell(job.key.path.c_str(), job.key.cellWidth, worker.cancel,
                              {&budget_, job.prefetch ? prefetchDecodeBytes_ : pageDecodeBytes_},
                              mayDefer ? &deferred : nullptr));
    lock.lock();
    worker.decoding.reset();
    worker.deferredLast = deferred;
    if (deferred) {
      if (!worker.cancel && !stopping_) queue_.push_front(job);
      jobDone_.notify_all();
      continue;
    }
    // A cancelled decode says nothing about the file: it is not remembered.
    const bool keep = fromDisk || !worker.cancel;
    if (keep) {
      cache_.Insert(job.key, samples);
      (fromDisk ? diskCellsRead_ : decodesFinished_) += 1;
      // Only what the file's content decided is kept for later runs.
      if (!fromDisk && tier && !samples->retry && !writesDropped_) {
        pendingWrites_.push_back({tier, job.key, std::move(samples)});
      }
    }
    progress_ += 1;
    jobDone_.notify_all();
    trimDue_ = trimDue_ || !fromDisk;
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

bool CellWorkers::HasWork() const {
  return stopping_ || !queue_.empty() || !pendingWrites_.empty() || NextLookup() != nullptr;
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
