// cell_disk_tier.h — the thumbnail cells kept on disk between runs, under the memory cache.
//
// Only the workers call it: a worker looks a cell up here before decoding its file, and writes
// the cell here after a decode. Entries (cell_entry.h) are keyed exactly as in memory, so a
// file changed in any way is decoded afresh, and one that does not check out is ignored and
// written again after the decode. Each entry is written whole to a file of its own and renamed
// into place, so a crash leaves no part of one and two programs may share the folder.
//
// The folder holds at most about its byte limit: the files are counted once a run, at the
// first write, the count then kept up by each write, and when a write takes it past the limit
// the least recently used files (a read marks a file used) are removed down to nine tenths of
// it. The folder is held open from its first use (platform::CacheFolder), and made again by a
// write when it was removed meanwhile. A folder that cannot be made, made private or written to
// turns the tier off for the run, saying so once (the reads go on where they can: they cost
// nothing when there is nothing to read).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "pictures/cell_cache.h"
#include "pictures/cell_samples.h"
#include "platform/platform.h"

inline constexpr std::uint64_t kCellDiskBytes = 256ull << 20;

class CellDiskTier {
 public:
  // say receives the one line that tells the tier cannot be used (standard error when empty).
  CellDiskTier(std::string folder, std::uint64_t byteLimit,
               std::function<void(const std::string&)> say = {});

  // The cell kept for key, or none. Safe on any thread.
  std::optional<CellSamples> Read(const CellKey& key);
  // Keeps the cell for key. Safe on any thread.
  void Write(const CellKey& key, const CellSamples& samples);

  const std::string& Folder() const { return folder_; }
  // The bytes the folder is counted to hold since its first write this run (benchmarks).
  std::uint64_t CountedBytes();

 private:
  bool Usable();  // makes the folder on first use
  void TurnOff(const std::string& reason);
  void Trim();  // under mutex_

  std::string folder_;
  platform::CacheFolder cacheFolder_;  // opened by the first Usable
  std::uint64_t byteLimit_;
  std::function<void(const std::string&)> say_;
  std::mutex mutex_;
  enum class FolderState { unknown, made, unusable } folderState_ = FolderState::unknown;
  std::atomic<bool> folderMade_{false};
  bool writable_ = true;
  bool counted_ = false;
  std::uint64_t bytes_ = 0;
};
