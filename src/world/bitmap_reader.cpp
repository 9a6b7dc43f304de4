// bitmap_reader.cpp — one uncompressed 24-bit BMP file into one texture slot.
//
// The file is read once, whole and bounded, through the platform's read-only file call, and
// the header is checked against what was actually read before anything is allocated. Rows
// are read honouring their 4-byte padding, from the pixel-data offset the header gives, so
// files written with the larger info headers load upright.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/binary_layout.h"
#include "platform/platform.h"
#include "world/asset_bitmaps.h"
#include "world/world_state.h"

namespace {

constexpr std::size_t kHeaderBytes = 54;  // file header and 40-byte info header
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kBitsPerPixelField = 28;

// Where the pixels start: the header's offset when it lies past the 54 header bytes and
// inside the file, else right after the header.
std::size_t PixelDataOffset(const std::vector<std::uint8_t>& file) {
  const std::uint32_t offset = platform::ReadLittleEndian32(file.data() + kPixelOffsetField);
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
  return PutBitmapIntoSlot(file, slotIndex);
}

bool PutBitmapIntoSlot(const std::vector<std::uint8_t>& file, int slotIndex) {
  if (!worldState.textureSlots || slotIndex < 0 || slotIndex >= textureSlotCount) return false;
  if (file.size() < kHeaderBytes) return false;
  if (file[0] != 'B' || file[1] != 'M') return false;
  if (file[kBitsPerPixelField] != 24) return false;
  const auto width =
      static_cast<std::int32_t>(platform::ReadLittleEndian32(file.data() + kWidthField));
  const auto height =
      static_cast<std::int32_t>(platform::ReadLittleEndian32(file.data() + kHeightField));
  // Top-down (negative height) pictures are not asset bitmaps.
  if (width < 0 || height < 0) return false;
  constexpr std::uint64_t kMaxPackedBytes = std::numeric_limits<std::int32_t>::max();
  const auto packedBytes = platform::PixelRowBytes(width, height, 24, 1, kMaxPackedBytes);
  if (!packedBytes) return false;
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 3;
  // The last row's padding may be missing; every other row must be whole.
  const auto paddedRows =
      platform::PixelRowBytes(width, std::max(height - 1, 0), 24, 4, kMaxBitmapFileBytes);
  if (!paddedRows) return false;
  const std::uint64_t fileRunBytes = *paddedRows + rowBytes;
  if (fileRunBytes > kMaxBitmapFileBytes) return false;
  const std::uint64_t stride = *platform::PixelRowBytes(width, 1, 24, 4);

  TextureSlot& slot = worldState.textureSlots[slotIndex];
  slot.width = width;
  slot.height = height;
  slot.channels = 3;
  slot.pixels.reset();
  if (*packedBytes == 0) return true;  // a zero width or height: a picture of no pixels
  const std::size_t offset = PixelDataOffset(file);
  if (file.size() - offset < fileRunBytes) return false;  // truncated: size without pixels

  auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(*packedBytes);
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
