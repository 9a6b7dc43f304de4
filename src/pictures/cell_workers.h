// cell_workers.h — the threads that decode thumbnail cells, and the cache they fill.
//
// Ownership: the main thread asks (BeginPage, TryTake, Prefetch, CancelAll, Stop) and draws;
// the workers only decode files into CellSamples (or read them from the disk tier) and put
// them into the cache, which, like the queue, is shared under one mutex; they write decoded
// cells to the disk tier once no page waits for a decode. Workers never touch the launcher's
// records or the working directory: a job names its file by a full path.
//
// A cell whose file could not be read (the system failed, not the file) is kept only for the
// page that asked for it: the next page that wants it has it decoded again, and it never goes
// to disk.
//
// The files are looked up (their sizes and times, in the cache's keys) by the workers too, a page's
// before anything else. A page's jobs go first, in the order given, so that the main thread
// can draw each cell as soon as it is ready. Prefetch jobs fill the cache while nothing else is
// asked for; they are dropped, and a decode that is running for one is cancelled, as soon as a page
// asks for something else or CancelAll is called. The decodes share a budget of the memory they
// hold (everything beyond their samples), so that huge pictures are not decoded side by side; the
// prefetch, which nobody waits for, keeps to a smaller part of it. A worker whose decode would
// wait for the budget puts it back first in the queue and decodes the smallest queued file
// meanwhile, waiting for that one if it must, so that a large decode runs beside smaller ones
// rather than beside an idle core.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pictures/cell_cache.h"
#include "pictures/cell_disk_tier.h"
#include "pictures/cell_samples.h"
#include "pictures/decode_budget.h"

struct CellJob {
  CellKey key;                  // names the file by its whole path
  platform::FileIdentity file;  // as looked up, device and file numbers too: this run's identity
  bool prefetch = false;        // for a page not shown yet: decoded within a tighter budget
};

// The files of a page, or of the pages around it, looked up by the workers (the identity of a
// file is a metadata call, which a network share may take long to answer). Once every file is
// looked up, the jobs of the plain files among them are handed to the workers: a page's as
// BeginPage would, the prefetch's as Prefetch would.
struct CellLookup {
  std::vector<std::string> paths;  // an empty path has no job and is not looked up
  int cellWidth = 0;
  bool prefetch = false;
  std::chrono::steady_clock::time_point asked;  // when it was handed to the workers
  // Under the workers' mutex: the job of each path (none where it names nothing that is
  // read: gone, or not a plain file), how many are claimed and finished, and whether the
  // lookup is still wanted.
  std::vector<std::optional<CellJob>> jobs;
  std::size_t claimed = 0;
  std::size_t finished = 0;
  bool cancelled = false;
};

// The order a page's cells are decoded in: the smallest quarter of its files first, then the
// rest from the largest down.
void FillingInOrder(std::vector<CellJob>& jobs);

class CellWorkers {
 public:
  // Decodes for the page shown may hold up to pageDecodeBytes in proportion to their whole
  // pictures, prefetch decodes up to prefetchDecodeBytes.
  CellWorkers(std::size_t cacheBytes, std::uint64_t pageDecodeBytes,
              std::uint64_t prefetchDecodeBytes)
      : cache_(cacheBytes),
        pageDecodeBytes_(pageDecodeBytes),
        prefetchDecodeBytes_(prefetchDecodeBytes) {}
  ~CellWorkers() { Stop(); }
  CellWorkers(const CellWorkers&) = delete;
  CellWorkers& operator=(const CellWorkers&) = delete;

  // Starts a page: its jobs are decoded first, in this order, unless cached or already being
  // decoded; queued prefetch jobs are dropped and running decodes of other cells cancelled.
  void BeginPage(const std::vector<CellJob>& jobs);
  // Has the files at paths looked up by the workers, before any decode. A page's lookup
  // (prefetch false) drops every earlier lookup and the queued jobs, and once complete begins
  // the page with its jobs in filling-in order (FillingInOrder); a prefetch lookup queues its
  // jobs for idle workers once complete.
  std::shared_ptr<CellLookup> LookUp(std::vector<std::string> paths, int cellWidth, bool prefetch);
  // Whether the lookup is still wanted: neither dropped by a later page's nor cancelled.
  bool StillWanted(const std::shared_ptr<CellLookup>& lookup);
  // While held (holds nest), no worker starts looking a file up; lookups under way end, and
  // decodes go on. Let go, the lookups carry on where they stood.
  void HoldLookups();
  void ResumeLookups();
  // The job of each path once the whole lookup is complete (progress grows then), else
  // nothing. Once the workers are stopped, no job at all, so that no wait goes on.
  std::optional<std::vector<std::optional<CellJob>>> LookedUp(
      const std::shared_ptr<CellLookup>& lookup);
  // The samples of a job of the page if a worker has them already, else null; a job cancelled
  // or dropped from the cache since the page began is asked for again, first. While stopping,
  // samples of nothing decoded.
  std::shared_ptr<const CellSamples> TryTake(const CellJob& job);
  // A count that grows whenever a decode ends; WaitForProgress waits until it differs from
  // seen, or at most timeout.
  std::uint64_t Progress();
  void WaitForProgress(std::uint64_t seen, std::chrono::milliseconds timeout);
  // Queues jobs for idle workers, after anything queued, unless cached or already queued.
  void Prefetch(const std::vector<CellJob>& jobs);
  // Drops every queued job and cancels every running decode.
  void CancelAll();
  // The page waited for was cut short (the program is ending): the cells decoded but not yet
  // written to the disk tier are not written, nor any decoded until the next page is asked for.
  void DropUnwrittenCells();
  // Cancels everything and ends the threads; the next page starts them again.
  void Stop();
  // The same, waiting at most patience for the threads to end. False when one was still busy
  // then (a read that does not return): the threads are left to end on their own, and only
  // Stop may be called afterwards; the program then ends without waiting for them.
  bool Stop(std::chrono::milliseconds patience);
  // Waits until no job is queued or running (tests and benchmarks).
  void WaitUntilIdle();

  // The cells kept on disk, looked up by a worker before it decodes and written after; none:
  // memory only.
  void UseDiskTier(std::shared_ptr<CellDiskTier> tier);

  // How many decodes have finished (cells taken from neither cache), how many cells came from
  // the disk, and the memory cache itself, for tests and benchmarks.
  std::uint64_t DecodesFinished();
  std::uint64_t DiskCellsRead();
  void ClearCache();

 private:
  struct Worker {
    std::thread thread;
    std::optional<CellKey> decoding;  // under mutex_
    bool deferredLast = false;        // under mutex_: its last decode gave way to the next job
    std::atomic<bool> cancel{false};
  };

  void StartThreads();
  void Run(Worker& worker);
  bool HasWork() const;
  std::shared_ptr<CellLookup> NextLookup() const;
  void LookUpOne(std::unique_lock<std::mutex>& lock, const std::shared_ptr<CellLookup>& lookup);
  void BeginPageLocked(const std::vector<CellJob>& jobs);
  void PrefetchLocked(const std::vector<CellJob>& jobs);
  std::shared_ptr<const CellSamples> TakeLocked(const CellJob& job);
  void BeginStopLocked();
  void JoinStopped(std::unique_lock<std::mutex>& lock);
  void WriteOne(std::unique_lock<std::mutex>& lock);
  bool PageJobQueued() const;
  bool Decoding(const CellKey& key) const;
  bool Queued(const CellKey& key) const;

  std::mutex mutex_;
  std::condition_variable jobQueued_;
  std::condition_variable jobDone_;
  std::deque<CellJob> queue_;
  std::deque<std::shared_ptr<CellLookup>> lookups_;  // not complete yet, pages' first
  unsigned lookingUp_ = 0;                           // workers inside a lookup
  unsigned lookupsHeld_ = 0;                         // HoldLookups not yet resumed
  std::vector<std::unique_ptr<Worker>> workers_;
  CellCache cache_;
  DecodeBudget& budget_ = ProgramDecodeBudget();  // shared by every decode, outside mutex_
  std::uint64_t pageDecodeBytes_;
  std::uint64_t prefetchDecodeBytes_;
  bool stopping_ = false;
  unsigned running_ = 0;  // threads inside Run
  // Cells decoded but not yet on disk: written once no page job is queued (a page's first
  // visit never waits for them) and, at the latest, as the threads end.
  struct PendingWrite {
    std::shared_ptr<CellDiskTier> tier;
    CellKey key;
    std::shared_ptr<const CellSamples> samples;
  };
  std::shared_ptr<CellDiskTier> diskTier_;
  std::deque<PendingWrite> pendingWrites_;
  bool writesDropped_ = false;  // DropUnwrittenCells until the next page
  unsigned writing_ = 0;        // workers writing a cell to the disk tier
  std::uint64_t decodesFinished_ = 0;
  std::uint64_t diskCellsRead_ = 0;
  std::uint64_t progress_ = 0;
  bool trimDue_ = false;  // decodes ended since the heap was last trimmed
};
