#include "pictures/cell_entry.h"

#include <cstring>

#include "pictures/picture_limits.h"

namespace {

constexpr std::uint8_t kMagic[8] = {'T', 'L', 'X', 'C', 'E', 'L', 'L', 0};
// Magic, version, the key (size, modification and change times, cell width, the path's length
// and its bytes), the refusal flag, then width, height, columns and rows.
constexpr std::size_t kFixedHeaderBytes = 8 + 4 + 3 * 8 + 4 + 4 + 1 + 4 * 4;
constexpr std::size_t kChecksumBytes = 8;

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xCBF29CE484222325u) {
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3u;
  }
  return hash;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(bytes));
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t*& at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  at += bytes;
  return value;
}

void PutKey(std::vector<std::uint8_t>& out, const CellKey& key) {
  Put(out, key.size, 8);
  Put(out, static_cast<std::uint64_t>(key.modifiedNs), 8);
  Put(out, static_cast<std::uint64_t>(key.changedNs), 8);
  Put(out, static_cast<std::uint32_t>(key.cellWidth), 4);
  Put(out, key.path.size(), 4);
  out.insert(out.end(), key.path.begin(), key.path.end());
}

// A decoded cell's counts are the walk's over the picture's size, and the picture one that a
// decode accepts: anything else was not written by a decode, however its checksum reads.
bool WalkedAsDecoded(const CellSamples& samples, int cellWidth) {
  if (samples.width == 0 || samples.height == 0 || cellWidth <= 0) return false;
  if (std::uint64_t{samples.width} * samples.height > kMaxPicturePixels) return false;
  const CellSampleCounts counts = CountCellSamples(samples.width, samples.height, cellWidth);
  return samples.columns == counts.columns && samples.rows == counts.rows;
}

}  // namespace

std::vector<std::uint8_t> EncodeCellEntry(const CellKey& key, const CellSamples& samples) {
  std::vector<std::uint8_t> out;
  out.reserve(kFixedHeaderBytes + key.path.size() + samples.rgb.size() + kChecksumBytes);
  out.resize(sizeof kMagic);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  Put(out, kCellEntryVersion, 4);
  PutKey(out, key);
  Put(out, samples.decoded ? 1 : 0, 1);
  Put(out, samples.width, 4);
  Put(out, samples.height, 4);
  Put(out, samples.columns, 4);
  Put(out, samples.rows, 4);
  const std::size_t at = out.size();
  out.resize(at + samples.rgb.size());
  if (!samples.rgb.empty()) std::memcpy(out.data() + at, samples.rgb.data(), samples.rgb.size());
  Put(out, Fnv1a(out), 8);
  return out;
}

std::optional<CellSamples> ParseCellEntry(std::span<const std::uint8_t> bytes, const CellKey& key) {
  // The key is compared byte for byte with the one asked for, in the written layout.
  std::vector<std::uint8_t> wanted;
  PutKey(wanted, key);
  const std::size_t headerBytes = kFixedHeaderBytes + key.path.size();
  if (bytes.size() < headerBytes + kChecksumBytes) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  const std::uint8_t* at = bytes.data() + sizeof kMagic;
  // An entry of another layout is passed over, never read as this one; the folder's bound
  // ages it out.
  if (Get(at, 4) != kCellEntryVersion) return std::nullopt;
  if (std::memcmp(at, wanted.data(), wanted.size()) != 0) return std::nullopt;
  at += wanted.size();

  CellSamples samples;
  const std::uint64_t flag = Get(at, 1);
  if (flag > 1) return std::nullopt;
  samples.decoded = flag == 1;
  samples.width = static_cast<std::uint32_t>(Get(at, 4));
  samples.height = static_cast<std::uint32_t>(Get(at, 4));
  samples.columns = static_cast<std::uint32_t>(Get(at, 4));
  samples.rows = static_cast<std::uint32_t>(Get(at, 4));
  if (samples.decoded ? !WalkedAsDecoded(samples, key.cellWidth)
                      : (samples.width | samples.height | samples.columns | samples.rows) != 0) {
    return std::nullopt;
  }
  // The walk keeps both counts near half the cell width, so the product cannot wrap.
  const std::uint64_t rgbBytes = std::uint64_t{samples.columns} * samples.rows * 3;
  const std::size_t body = bytes.size() - headerBytes - kChecksumBytes;
  if (rgbBytes != body) return std::nullopt;

  const std::size_t checked = bytes.size() - kChecksumBytes;
  const std::uint8_t* stored = bytes.data() + checked;
  if (Get(stored, 8) != Fnv1a(bytes.first(checked))) return std::nullopt;
  samples.rgb.assign(at, at + body);
  return samples;
}

std::string CellEntryName(const CellKey& key) {
  std::vector<std::uint8_t> bytes;
  PutKey(bytes, key);
  const std::uint64_t hash = Fnv1a(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 0; i < 16; ++i) name[15 - i] = kHex[(hash >> (4 * i)) & 0xF];
  return name + ".cell";
}
