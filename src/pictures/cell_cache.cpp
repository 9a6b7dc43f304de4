#include "pictures/cell_cache.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace {

// What an entry costs beyond its samples: the list node, the index node and the key, whose
// path is held twice.
constexpr std::size_t kEntryOverhead = 2 * sizeof(CellKey) + 64;

std::size_t Cost(const CellKey& key, const CellSamples& samples) {
  return samples.Bytes() + kEntryOverhead + 2 * key.path.size();
}

}  // namespace

CellKey CellKeyOf(std::string path, const platform::FileIdentity& file, int cellWidth) {
  return {std::move(path), file.size, file.modifiedNs, file.changedNs, cellWidth};
}

std::size_t CellKeyHash::operator()(const CellKey& key) const {
  std::size_t hash = std::hash<int>{}(key.cellWidth);
  const auto mix = [&hash](const auto& value) {
    using Value = std::remove_cvref_t<decltype(value)>;
    hash ^= std::hash<Value>{}(value) + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
  };
  mix(key.path);
  mix(key.size);
  mix(key.modifiedNs);
  mix(key.changedNs);
  return hash;
}

std::shared_ptr<const CellSamples> CellCache::Find(const CellKey& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void CellCache::Insert(const CellKey& key, std::shared_ptr<const CellSamples> samples) {
  if (const auto old = index_.find(key); old != index_.end()) Drop(old->second);
  bytes_ += Cost(key, *samples);
  order_.emplace_front(key, std::move(samples));
  index_.emplace(key, order_.begin());
  // The newest cell stays even when it alone is over the limit: it is about to be drawn.
  while (bytes_ > byteLimit_ && order_.size() > 1) Drop(std::prev(order_.end()));
}

void CellCache::Erase(const CellKey& key) {
  if (const auto found = index_.find(key); found != index_.end()) Drop(found->second);
}

void CellCache::Clear() {
  index_.clear();
  order_.clear();
  bytes_ = 0;
}

void CellCache::Drop(std::list<Entry>::iterator entry) {
  bytes_ -= Cost(entry->first, *entry->second);
  index_.erase(entry->first);
  order_.erase(entry);
}
