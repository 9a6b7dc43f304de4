#include "platform/posix/bmp_layout.h"

#include <algorithm>
#include <bit>

#include "platform/binary_layout.h"

namespace platform::posix {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;

// Compression values of the Windows info headers; OS/2 2.x uses 3 and 4 for Huffman and RLE24,
// which are refused with the rest.
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

bool KnownInfoSize(std::uint32_t size) {
  switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

// A channel's mask widened to 8 bits: a narrower channel repeats its high bits down (5-bit v
// gives (v << 3) | (v >> 2), 1 bit gives 0 or 255), a wider one keeps its top 8 bits. False
// for a mask that is empty or has gaps.
bool ReadChannel(std::uint32_t mask, BmpChannel& channel) {
  if (mask == 0) return false;
  const auto low = static_cast<std::uint32_t>(std::countr_zero(mask));
  const auto bits = static_cast<std::uint32_t>(std::popcount(mask));
  if ((mask >> low) != (bits == 32 ? ~0u : (1u << bits) - 1)) return false;  // a gap
  const std::uint32_t kept = std::min(bits, 8u);
  channel.shift = low + (bits - kept);
  channel.mask = (1u << kept) - 1;
  for (std::uint32_t v = 0; v <= channel.mask; ++v) {
    std::uint32_t widened = v << (8 - kept);
    for (std::uint32_t have = kept; have < 8; have *= 2) widened |= widened >> have;
    channel.widened[v] = static_cast<std::uint8_t>(widened);
  }
  return true;
}

// Masks must fit the pixel's bits and not share any.
bool ReadMasks(const std::uint32_t (&masks)[3], std::uint32_t bits, BmpLayout& layout) {
  const std::uint32_t word = bits == 32 ? ~0u : (1u << bits) - 1;
  std::uint32_t seen = 0;
  for (int c = 0; c < 3; ++c) {
    if ((masks[c] & ~word) != 0 || (masks[c] & seen) != 0) return false;
    if (!ReadChannel(masks[c], layout.channels[c])) return false;
    seen |= masks[c];
  }
  if (bits == 32 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu) {
    layout.coding = BmpCoding::bgr32;
  }
  return true;
}

// The palette starts right after the headers and holds the
// entries the header declares, at most as many as the depth can name, and no more than lie
// before the pixels (an OS/2 1.x file may stop its palette short) or in the file.
bool ReadPalette(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize,
                 std::uint64_t paletteStart, std::uint32_t entryBytes, std::uint64_t declared,
                 BmpLayout& layout) {
  std::uint64_t end = layout.pixelOffset > paletteStart ? layout.pixelOffset : fileSize;
  end = std::min<std::uint64_t>(end, headSize);
  const std::uint64_t room = end > paletteStart ? (end - paletteStart) / entryBytes : 0;
  const std::uint64_t depthEntries = std::uint64_t{1} << layout.bits;
  const std::uint64_t entries =
      std::min({declared == 0 ? depthEntries : declared, depthEntries, room});
  if (entries == 0) return false;
  layout.palette.fill(RgbaWord(0, 0, 0));
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = head + paletteStart + i * entryBytes;  // blue, green, red
    layout.palette[i] = RgbaWord(entry[2], entry[1], entry[0]);
  }
  layout.paletteEntries = static_cast<std::uint32_t>(entries);
  layout.paletteShort = entries < depthEntries;
  return true;
}

}  // namespace

bool ReadBmpLayout(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize,
                   std::uint64_t maxPixels, BmpLayout& layout) {
  layout = BmpLayout{};
  if (headSize < 18 || head[0] != 'B' || head[1] != 'M') return false;
  const std::uint32_t infoSize = ReadLittleEndian32(head + 14);
  if (!KnownInfoSize(infoSize) || headSize < kFileHeaderBytes + infoSize) return false;
  layout.pixelOffset = ReadLittleEndian32(head + 10);

  const bool core = infoSize == 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
  const bool os2 = infoSize == 16 || infoSize == 64;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t compression = kNone;
  std::uint64_t declaredColours = 0;
  if (core) {
    width = ReadLittleEndian16(head + 18);
    height = ReadLittleEndian16(head + 20);
    planes = ReadLittleEndian16(head + 22);
    layout.bits = ReadLittleEndian16(head + 24);
  } else {
    width = static_cast<std::int32_t>(ReadLittleEndian32(head + 18));
    height = static_cast<std::int32_t>(ReadLittleEndian32(head + 22));
    planes = ReadLittleEndian16(head + 26);
    layout.bits = ReadLittleEndian16(head + 28);
    if (infoSize > 16) compression = ReadLittleEndian32(head + 30);
    if (infoSize > 16) declaredColours = ReadLittleEndian32(head + 46);
  }
  if (planes != 1) return false;
  if (height < 0) {
    layout.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0) return false;
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
    return false;
  }
  layout.width = static_cast<std::uint32_t>(width);
  layout.height = static_cast<std::uint32_t>(height);

  const std::uint32_t bits = layout.bits;
  const bool indexedDepth = bits == 1 || bits == 4 || bits == 8;
  switch (compression) {
    case kNone:
      if (indexedDepth) {
        layout.coding = BmpCoding::indexed;
      } else if (bits == 24) {
        layout.coding = BmpCoding::bgr24;
      } else if ((bits == 16 || bits == 32) && !core) {
        layout.coding = BmpCoding::masked;
        const std::uint32_t masks[3] = {bits == 16 ? 0x7C00u : 0xFF0000u,
                                        bits == 16 ? 0x03E0u : 0xFF00u,
                                        bits == 16 ? 0x001Fu : 0xFFu};
        if (!ReadMasks(masks, bits, layout)) return false;
      } else {
        return false;
      }
      break;
    case kRle8:
    case kRle4:
      if (bits != (compression == kRle8 ? 8u : 4u)) return false;
      // Coded rows run from the bottom up; a top-down picture cannot be coded.
      if (layout.topDown) return false;
      layout.coding = compression == kRle8 ? BmpCoding::rle8 : BmpCoding::rle4;
      break;
    case kBitFields: {
      if (os2 || (bits != 16 && bits != 32)) return false;
      // In the 40-byte header's file the masks follow it; the larger headers hold them.
      const std::size_t at = kFileHeaderBytes + 40;
      if (headSize < at + 12) return false;
      const std::uint32_t masks[3] = {ReadLittleEndian32(head + at),
                                      ReadLittleEndian32(head + at + 4),
                                      ReadLittleEndian32(head + at + 8)};
      layout.coding = BmpCoding::masked;
      if (!ReadMasks(masks, bits, layout)) return false;
      break;
    }
    default:
      return false;
  }

  if (indexedDepth) {
    if (!ReadPalette(head, headSize, fileSize, kFileHeaderBytes + infoSize, core ? 3 : 4,
                     core ? 0 : declaredColours, layout)) {
      return false;
    }
  }

  if (layout.pixelOffset >= fileSize) return false;
  if (layout.coding == BmpCoding::rle8 || layout.coding == BmpCoding::rle4) return true;
  const auto rowBytes = PixelRowBytes(width, 1, bits, 4);
  if (!rowBytes || !PixelRowBytes(width, height, bits, 4, fileSize - layout.pixelOffset)) {
    return false;
  }
  layout.rowBytes = *rowBytes;
  return true;
}

}  // namespace platform::posix
