/*
 * Builds the listing order. A table of simple uppercase for all 65536 code units is made once from
 * kUppercaseRuns. NameOrderKey turns UTF-8 into uppercased UTF-16 units, and Ordered compares by
 * rank, then key, then raw bytes. FirstNamesInOrder keeps at most limit names in a max-heap whose
 * front is the last one kept, so each offered name either replaces that front or is dropped.
 */
#include "platform/name_order.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/simple_uppercase.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// The whole BMP's uppercase as one table, made from the runs once, on first use.
const std::array<char16_t, 0x10000>& UppercaseTable() {
  // A function-local static: it is built once, even when threads make the first call together.
  static const auto* const table = [] {
    static std::array<char16_t, 0x10000> units{};
    // Each unit starts as itself, so a unit that no run covers stays unchanged.
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
      units[unit] = static_cast<char16_t>(unit);
    }
    for (const UppercaseRun& run : kUppercaseRuns) {
      for (std::uint32_t unit = run.first; unit <= run.last; unit += run.step) {
        units[unit] = static_cast<char16_t>(static_cast<std::int32_t>(unit) + run.delta);
      }
    }
    return &units;
  }();
  return *table;
}

int Rank(std::string_view name) {
  if (name == ".") return 0;
  if (name == "..") return 1;
  return 2;
}

bool Ordered(int rankA, const std::u16string& keyA, std::string_view a, int rankB,
             const std::u16string& keyB, std::string_view b) {
  if (rankA != rankB) return rankA < rankB;
  // std::u16string compares char16_t units as unsigned values, and a prefix comes first.
  if (keyA != keyB) return keyA < keyB;
  // Equal keys fall back to the bytes: "A.jpg" comes before "a.jpg", since 0x41 < 0x61.
  return a < b;
}

}  // namespace

char16_t SimpleUppercase(char16_t unit) {
  return UppercaseTable()[unit];
}

void NameOrderKey(std::string_view name, std::u16string& key) {
  const std::array<char16_t, 0x10000>& upper = UppercaseTable();
  key.clear();
  for (std::size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    if (lead < 0x80) {
      key += upper[lead];
      ++at;
      continue;
    }
    char32_t point = 0;
    std::size_t length = 0;
    if (!DecodeUtf8(name, at, point, length)) {
      // A byte outside any valid sequence keeps its own place: 0xFF becomes 0xDCFF.
      key += static_cast<char16_t>(0xDC00 + lead);
    } else if (point >= 0x10000) {
      // Beyond the BMP: its surrogate pair, which has no case.
      key += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      key += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      key += upper[point];
    }
    at += length;
  }
}

bool ListsBefore(std::string_view a, std::string_view b) {
  std::u16string keyA;
  std::u16string keyB;
  NameOrderKey(a, keyA);
  NameOrderKey(b, keyB);
  return Ordered(Rank(a), keyA, a, Rank(b), keyB, b);
}

bool FirstNamesInOrder::Before(const Held& a, const Held& b) {
  return Ordered(a.rank, a.key, a.kept.name, b.rank, b.key, b.kept.name);
}

void FirstNamesInOrder::Offer(std::string_view name, int tag) {
  if (limit_ == 0) return;
  offered_.rank = Rank(name);
  NameOrderKey(name, offered_.key);
  offered_.kept.name.assign(name);
  offered_.kept.tag = tag;
  if (heap_.size() == limit_) {
    // The front is the latest of the names kept, so a name that does not come before it cannot be
    // among the first limit.
    if (!Before(offered_, heap_.front())) return;
    // pop_heap moves the front to the back. The swap puts the offered name there, and the
    // displaced name's buffers become the scratch for the next offer.
    std::pop_heap(heap_.begin(), heap_.end(), Before);
    std::swap(heap_.back(), offered_);
  } else {
    heap_.push_back(std::move(offered_));
    offered_ = Held{};
  }
  std::push_heap(heap_.begin(), heap_.end(), Before);
}

std::vector<FirstNamesInOrder::Kept> FirstNamesInOrder::Take() {
  // sort_heap with Before leaves the names in ascending listing order.
  std::sort_heap(heap_.begin(), heap_.end(), Before);
  std::vector<Kept> names;
  names.reserve(heap_.size());
  for (Held& held : heap_) names.push_back(std::move(held.kept));
  heap_.clear();
  return names;
}

}  // namespace platform
