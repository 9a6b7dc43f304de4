// cell_cache.h — the thumbnail cells decoded so far, kept in memory while the program runs.
//
// A cell is keyed by its file's whole path, size, modification and change times and the cell
// size: what a drive or share mounted again keeps, unlike device and file numbers, which a new
// mount hands out afresh. A file that changed in any way, even rewritten in place with its
// size and modification time kept, has a new change time and is decoded afresh; refused
// files are remembered the same way (a file whose reads failed is kept only until the next
// page asks for it: CellWorkers). The cache holds at most its byte limit, dropping the
// least recently used cells first. Not synchronised: its owner locks around it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "pictures/cell_samples.h"
#include "platform/platform.h"

struct CellKey {
  std::string path;  // as the job names the file: the listed folder's path and the entry's name
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  int cellWidth = 0;
  bool operator==(const CellKey&) const = default;
};

// The key of the file at path, as it was looked up, in a cell cellWidth pixels wide.
CellKey CellKeyOf(std::string path, const platform::FileIdentity& file, int cellWidth);

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const;
};

class CellCache {
 public:
  explicit CellCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

  // The cell's samples, now the most recently used; null when not kept.
  std::shared_ptr<const CellSamples> Find(const CellKey& key);
  bool Contains(const CellKey& key) const { return index_.contains(key); }
  // Keeps the samples as the most recently used, dropping old cells beyond the limit.
  void Insert(const CellKey& key, std::shared_ptr<const CellSamples> samples);
  void Erase(const CellKey& key);
  void Clear();
  std::size_t Bytes() const { return bytes_; }

 private:
  using Entry = std::pair<CellKey, std::shared_ptr<const CellSamples>>;
  void Drop(std::list<Entry>::iterator entry);

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  std::list<Entry> order_;  // the most recently used first
  std::unordered_map<CellKey, std::list<Entry>::iterator, CellKeyHash> index_;
};
