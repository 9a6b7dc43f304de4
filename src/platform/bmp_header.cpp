/*
 * Reads the fields of a BMP's file header and info header, all little-endian, from the first bytes
 * of a file, then checks that the uncompressed rows they promise fit in the file. ReadBmpHeader
 * fills the BmpHeader that BmpRowsFit then weighs against the file's size.
 */
#include "platform/bmp_header.h"

#include "platform/binary_layout.h"

namespace platform {

bool ReadBmpHeader(const std::uint8_t* data, std::size_t size, BmpHeader& header) {
  // Reset first, so no field of an earlier header survives into this one.
  header = BmpHeader{};
  // 26 bytes reach the core header's last field, the bit count at offsets 24 and 25.
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  header.pixelOffset = ReadLittleEndian32(data + 10);
  header.infoSize = ReadLittleEndian32(data + 14);
  if (header.infoSize == 12) {  // the old core header: 16-bit sizes, no compression
    header.width = ReadLittleEndian16(data + 18);
    header.height = ReadLittleEndian16(data + 20);
    header.bits = ReadLittleEndian16(data + 24);
    return true;
  }
  // 34 bytes reach the compression field at offsets 30 to 33.
  if (size < 34) return false;
  header.width = static_cast<std::int32_t>(ReadLittleEndian32(data + 18));
  header.height = static_cast<std::int32_t>(ReadLittleEndian32(data + 22));
  // The height is widened to 64 bits before it is negated, so even INT32_MIN turns positive
  // without overflow.
  if (header.height < 0) header.height = -header.height;  // stored top row first
  header.bits = ReadLittleEndian16(data + 28);
  header.compression = ReadLittleEndian32(data + 30);
  return true;
}

bool BmpRowsFit(const BmpHeader& header, std::uint64_t fileSize) {
  const bool uncompressed = header.compression == 0 || header.compression == 3;
  // Checked before the subtraction below, so that fileSize - pixelOffset cannot wrap.
  if (!uncompressed || header.pixelOffset > fileSize) return false;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits make 9 bytes, which pad to 12.
  return PixelRowBytes(header.width, header.height, header.bits, 4, fileSize - header.pixelOffset)
      .has_value();
}

}  // namespace platform
