#include "pictures/cell_disk_tier.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "pictures/cell_entry.h"
#include "platform/platform.h"

namespace {

// Far above any cell's entry (a few kilobytes): anything larger is not one.
constexpr std::size_t kMaxEntryBytes = 16u << 20;

}  // namespace

CellDiskTier::CellDiskTier(std::string folder, std::uint64_t byteLimit,
                           std::function<void(const std::string&)> say)
    : folder_(std::move(folder)), byteLimit_(byteLimit), say_(std::move(say)) {
  if (!say_) {
    say_ = [](const std::string& line) {
      std::fputs((line + "\n").c_str(), stderr);
      std::fflush(stderr);
    };
  }
}

bool CellDiskTier::Usable() {
  // Reads never wait for a write's count or trim once the folder is there.
  if (folderMade_) return true;
  const std::lock_guard lock(mutex_);
  if (folderState_ == FolderState::unknown) {
    std::string reason;
    if (cacheFolder_.Open(folder_.c_str(), reason)) {
      folderState_ = FolderState::made;
      folderMade_ = true;
    } else {
      folderState_ = FolderState::unusable;
      TurnOff(reason);
    }
  }
  return folderState_ == FolderState::made;
}

void CellDiskTier::TurnOff(const std::string& reason) {
  if (!writable_) return;
  writable_ = false;
  say_("tundralux: cannot use the thumbnail cache '" + folder_ + "': " + reason);
}

std::optional<CellSamples> CellDiskTier::Read(const CellKey& key) {
  if (!Usable()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (!cacheFolder_.Read(CellEntryName(key).c_str(), kMaxEntryBytes, bytes)) return std::nullopt;
  return ParseCellEntry(bytes, key);
}

void CellDiskTier::Write(const CellKey& key, const CellSamples& samples) {
  if (!Usable()) return;
  {
    const std::lock_guard lock(mutex_);
    if (!writable_) return;
  }
  const std::vector<std::uint8_t> entry = EncodeCellEntry(key, samples);
  std::string reason;
  const platform::CacheWriteResult result =
      cacheFolder_.Write(CellEntryName(key).c_str(), entry, reason);
  const std::lock_guard lock(mutex_);
  if (result == platform::CacheWriteResult::failed) {
    TurnOff(reason);
    return;
  }
  if (result != platform::CacheWriteResult::ok) return;
  if (!counted_) {
    // Once a run, at the first write: the files there already, this one among them.
    counted_ = true;
    bytes_ = 0;
    for (const auto& file : cacheFolder_.List()) bytes_ += file.size;
  } else {
    // An entry written over an older one is counted twice: the next trim counts afresh.
    bytes_ += entry.size();
  }
  if (bytes_ > byteLimit_) Trim();
}

void CellDiskTier::Trim() {
  std::vector<platform::CacheFileInfo> files = cacheFolder_.List();
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.usedNs < b.usedNs; });
  std::uint64_t total = 0;
  for (const auto& file : files) total += file.size;
  const std::uint64_t target = byteLimit_ / 10 * 9;
  for (const auto& file : files) {
    if (total <= target) break;
    if (cacheFolder_.Remove(file.name.c_str())) total -= file.size;
  }
  bytes_ = total;
}

std::uint64_t CellDiskTier::CountedBytes() {
  const std::lock_guard lock(mutex_);
  return bytes_;
}
