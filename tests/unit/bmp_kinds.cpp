/*
 * Builds the bytes of BMP files from a set of fields, so tests can make every header size, depth,
 * mask and palette layout. BuildBmp writes the file header, an info header, the masks, the
 * palette, a gap of 0xEE bytes, and then the pixels it is given. StoredRows produces those pixels
 * as padded rows of palette indices, BGR triples or masked words. It needs the same palette
 * DistinctColours gives, because indices are found by searching it. ThroughMasks predicts the
 * colours a decode shows after narrow masks drop low bits.
 */
#include "bmp_kinds.h"

#include <algorithm>
#include <bit>

namespace {

// Writes the low byte first (little-endian).
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Counts the set bits, not the span between the lowest and highest, so a mask with a gap counts
// fewer bits than it covers.
int MaskBits(std::uint32_t mask) {
  return std::popcount(mask);
}

// The stored bits of an 8-bit value in a channel of mask's width.
std::uint32_t Stored(std::uint8_t value, std::uint32_t mask) {
  const int bits = MaskBits(mask);
  // Narrow channels keep the value's top bits, e.g. 200 in 5 bits is 200 >> 3 = 25. Wide channels
  // fill the added low bits with ones, e.g. 0x80 in 10 bits is 0x203, which loses them again when
  // shifted back down by 2.
  const std::uint32_t raw = bits >= 8
                                ? (std::uint32_t{value} << (bits - 8)) | ((1u << (bits - 8)) - 1)
                                : std::uint32_t{value} >> (8 - bits);
  // Moves the channel up to the mask's lowest set bit.
  return raw << std::countr_zero(mask);
}

std::uint8_t Widened(std::uint8_t value, std::uint32_t mask) {
  const int bits = MaskBits(mask);
  // A channel of 8 or more bits keeps every bit of the value.
  if (bits >= 8) return value;
  const std::uint32_t raw = std::uint32_t{value} >> (8 - bits);
  std::uint32_t out = 0;
  // Repeat the raw bits from the top down until the byte is full.
  for (int at = 8 - bits; at > -bits; at -= bits) {
    out |= at >= 0 ? raw << at : raw >> -at;
  }
  return static_cast<std::uint8_t>(out);
}

}  // namespace

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields) {
  const bool core = fields.infoSize == 12;
  const std::uint32_t entryBytes = core ? 3 : 4;
  // Only a 40-byte header with compression 3 takes its three masks after the header. Headers of 52
  // bytes and more, except 64, hold the masks inside.
  const bool masksAfter = fields.infoSize == 40 && fields.compression == 3;
  // For example, a 40-byte, 8-bit file with four palette entries starts its pixels at 14 + 40 + 16
  // = 70.
  const std::uint32_t offset = 14 + fields.infoSize + (masksAfter ? 12 : 0) +
                               static_cast<std::uint32_t>(fields.palette.size()) * entryBytes +
                               fields.gap;
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, offset + static_cast<std::uint32_t>(fields.pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, fields.infoSize);
  const std::int32_t height = fields.topDown ? -fields.height : fields.height;
  // The 12-byte header has 16-bit width, height, planes and bits, and no compression or colour
  // count.
  if (core) {
    Put16(out, static_cast<std::uint32_t>(fields.width));
    Put16(out, static_cast<std::uint32_t>(height));
    Put16(out, fields.planes);
    Put16(out, fields.bits);
  } else {
    std::vector<std::uint8_t> info;
    Put32(info, static_cast<std::uint32_t>(fields.width));
    Put32(info, static_cast<std::uint32_t>(height));
    Put16(info, fields.planes);
    Put16(info, fields.bits);
    Put32(info, fields.compression);
    Put32(info, static_cast<std::uint32_t>(fields.pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, fields.coloursUsed);
    Put32(info, 0);
    if (fields.infoSize >= 52 && fields.infoSize != 64) {
      for (const std::uint32_t mask : fields.masks) Put32(info, mask);
    }
    // The 4-byte size is already written, so the info fields fill infoSize − 4 bytes. At 16 bytes
    // this cuts them down to width, height, planes and bits, 12 bytes. Larger headers are padded
    // with zeros.
    info.resize(fields.infoSize - 4, 0);
    out.insert(out.end(), info.begin(), info.end());
  }
  if (masksAfter) {
    for (const std::uint32_t mask : fields.masks) Put32(out, mask);
  }
  for (const Rgb& colour : fields.palette) {
    out.insert(out.end(), {colour.b, colour.g, colour.r});
    // Entries are blue, green, red, with a zero fourth byte except after the 12-byte header.
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), fields.gap, 0xEE);
  out.insert(out.end(), fields.pixels.begin(), fields.pixels.end());
  return out;
}

std::vector<std::uint8_t> StoredRows(const TestPicture& picture, std::uint32_t bits, bool topDown,
                                     const std::vector<Rgb>& palette,
                                     const std::array<std::uint32_t, 3>& masks) {
  // Rows are padded to whole 32-bit words, e.g. 37 pixels at 4 bits give (148 + 31) / 32 × 4 = 20
  // bytes.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  for (int stored = 0; stored < picture.height; ++stored) {
    const int yFromTop = topDown ? stored : picture.height - 1 - stored;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < picture.width; ++x) {
      const Rgb colour = picture.At(x, yFromTop);
      if (bits <= 8) {
        // A colour missing from the palette gets the index palette.size().
        const auto index = static_cast<std::uint32_t>(
            std::find(palette.begin(), palette.end(), colour) - palette.begin());
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Packs indices from each byte's high bits down. At 4 bits, x = 1 has bit 4 and is shifted
        // by 8 − 4 − 4 = 0, so it lands in the low nibble.
        row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
      } else if (bits == 24) {
        row[x * 3] = colour.b;
        row[x * 3 + 1] = colour.g;
        row[x * 3 + 2] = colour.r;
      } else {
        const std::uint32_t word =
            Stored(colour.r, masks[0]) | Stored(colour.g, masks[1]) | Stored(colour.b, masks[2]);
        for (std::uint32_t k = 0; k < bits / 8; ++k) {
          // The word is written low byte first, in 2 bytes at 16 bits or 4 at 32.
          row[x * bits / 8 + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<Rgb> DistinctColours(const TestPicture& picture) {
  std::vector<Rgb> colours;
  for (const Rgb& colour : picture.pixels) {
    // Keeps the first-seen order, so index 0 is the colour of the first pixel. The linear search
    // is slow for pictures with many colours.
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
      colours.push_back(colour);
    }
  }
  return colours;
}

TestPicture ThroughMasks(const TestPicture& picture, const std::array<std::uint32_t, 3>& masks) {
  TestPicture shown = picture;
  for (Rgb& colour : shown.pixels) {
    colour = {Widened(colour.r, masks[0]), Widened(colour.g, masks[1]),
              Widened(colour.b, masks[2])};
  }
  return shown;
}
