// bitmap_reader.cpp — one uncompressed 24-bit BMP file into one texture slot.
//
// The file is read once, whole and bounded, through the platform's read-only file call, and
// the header is checked against what was actually read before anything is allocated. Rows
// are read honouring their 4-byte padding, from the pixel-data offset the header gives, so
// files written with the larger info headers load upright.
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "world/asset_bitmaps.h"
#include "world/world_state.h"

namespace {

constexpr std::size_t kHeaderBytes = 54;  // file header and 40-byte info header
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kBitsPerPixelField = 28;

std::uint32_t ReadLittleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

// Where the pixels start: the header's offset when it lies past the 54 header bytes and
// inside the file, else right after the header.
std::size_t PixelDataOffset(const std::vector<std::uint8_t>& file) {
  const std::uint32_t offset = ReadLittleEndian32(file, kPixelOffsetField);
  if (offset >= kHeaderBytes && offset < file.size()) return offset;
  return kHeaderBytes;
}

}  // namespace

bool ReadBitmapIntoSlot(const char* path, int slotIndex) {
  if (!worldState.textureSlots || slotIndex < 0 || slotIndex >= textureSlotCount) return false;
  std::vector<std::uint8_t> file;
  if (platform::ReadRegularFile(path, kMaxBitmapFileBytes, file) != platform::FileReadResult::ok) {
    return false;
  }
  if (file.size() < kHeaderBytes) return false;
  if (file[0] != 'B' || file[1] != 'M') return false;
  if (file[kBitsPerPixelField] != 24) return false;
  const auto width = static_cast<std::int32_t>(ReadLittleEndian32(file, kWidthField));
  const auto height = static_cast<std::int32_t>(ReadLittleEndian32(file, kHeightField));
  // Top-down (negative height) and empty pictures are not asset bitmaps.
  if (width <= 0 || height <= 0) return false;
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 3;
  const std::uint64_t packedBytes = rowBytes * static_cast<std::uint64_t>(height);
  if (packedBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
  // The last row's padding may be missing; every other row must be whole.
  const std::uint64_t fileRunBytes = stride * static_cast<std::uint64_t>(height - 1) + rowBytes;
  if (fileRunBytes > kMaxBitmapFileBytes) return false;

  TextureSlot& slot = worldState.textureSlots[slotIndex];
  slot.width = width;
  slot.height = height;
  slot.channels = 3;
  slot.pixels.reset();
  const std::size_t offset = PixelDataOffset(file);
  if (file.size() - offset < fileRunBytes) return false;  // truncated: size without pixels

  auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(packedBytes);
  for (std::uint64_t row = 0; row < static_cast<std::uint64_t>(height); ++row) {
    const std::uint8_t* from = file.data() + offset + row * stride;
    std::uint8_t* to = pixels.get() + row * rowBytes;
    // The file holds blue, green, red; the slot red, green, blue.
    for (std::uint64_t x = 0; x < rowBytes; x += 3) {
      to[x] = from[x + 2];
      to[x + 1] = from[x + 1];
      to[x + 2] = from[x];
    }
  }
  slot.pixels = std::move(pixels);
  return true;
}
