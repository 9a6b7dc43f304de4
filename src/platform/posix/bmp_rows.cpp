#include <bit>
#include <cstring>

#include "platform/posix/bmp_rows.h"

namespace platform::posix {

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are written as words");

void PutWord(std::uint8_t* at, std::uint32_t word) {
  std::memcpy(at, &word, 4);
}

// Indices of `bits` bits, packed from each byte's high bits down.
template <std::uint32_t bits>
bool ConvertIndexed(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba) {
  constexpr std::uint32_t perByte = 8 / bits;
  constexpr std::uint32_t mask = (1u << bits) - 1;
  std::uint32_t highest = 0;
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    const std::uint32_t index = (stored[x / perByte] >> (8 - bits - (x % perByte) * bits)) & mask;
    highest = index > highest ? index : highest;
    PutWord(rgba + std::size_t{x} * 4, layout.palette[index]);
  }
  return highest < layout.paletteEntries;
}

std::uint32_t WordAt(const std::uint8_t* at, std::uint32_t bytes) {
  std::uint32_t word = at[0] | (std::uint32_t{at[1]} << 8);
  if (bytes == 4) word |= (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24);
  return word;
}

template <std::uint32_t bytes>
void ConvertMasked(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba) {
  const BmpChannel& red = layout.channels[0];
  const BmpChannel& green = layout.channels[1];
  const BmpChannel& blue = layout.channels[2];
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    const std::uint32_t word = WordAt(stored + std::size_t{x} * bytes, bytes);
    PutWord(rgba + std::size_t{x} * 4, RgbaWord(red.widened[(word >> red.shift) & red.mask],
                                                green.widened[(word >> green.shift) & green.mask],
                                                blue.widened[(word >> blue.shift) & blue.mask]));
  }
}

template <std::uint32_t bytes>
void ConvertBgr(std::uint32_t width, const std::uint8_t* stored, std::uint8_t* rgba) {
  for (std::uint32_t x = 0; x < width; ++x, stored += bytes, rgba += 4) {
    PutWord(rgba, RgbaWord(stored[2], stored[1], stored[0]));
  }
}

}  // namespace

bool ConvertBmpRow(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba) {
  switch (layout.coding) {
    case BmpCoding::indexed:
      if (layout.bits == 1) return ConvertIndexed<1>(layout, stored, rgba);
      if (layout.bits == 4) return ConvertIndexed<4>(layout, stored, rgba);
      return ConvertIndexed<8>(layout, stored, rgba);
    case BmpCoding::bgr24:
      ConvertBgr<3>(layout.width, stored, rgba);
      return true;
    case BmpCoding::bgr32:
      ConvertBgr<4>(layout.width, stored, rgba);
      return true;
    case BmpCoding::masked:
      if (layout.bits == 16) {
        ConvertMasked<2>(layout, stored, rgba);
      } else {
        ConvertMasked<4>(layout, stored, rgba);
      }
      return true;
    case BmpCoding::rle8:
    case BmpCoding::rle4:
      break;
  }
  return false;
}

bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, BmpRowTarget& target) {
  for (std::uint32_t stored = 0; stored < layout.height; ++stored) {
    const std::uint32_t y = layout.topDown ? layout.height - 1 - stored : stored;
    const std::uint8_t* bytes = stream.Take(static_cast<std::size_t>(layout.rowBytes));
    if (bytes == nullptr || !ConvertBmpRow(layout, bytes, target.Row(y)) || !target.Done(y)) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::posix
