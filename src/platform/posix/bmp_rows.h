// bmp_rows.h — a BMP's pixels turned into rows of red, green, blue and 255, one row at a time,
// the same way for a full decode and for a row-sampled one.
#pragma once

#include <cstdint>

#include "platform/posix/bmp_layout.h"
#include "platform/posix/bmp_stream.h"

namespace platform::posix {

// Where decoded rows go. Rows are counted from the bottom.
class BmpRowTarget {
 public:
  virtual ~BmpRowTarget() = default;
  // Memory for row y, layout.width pixels of 4 bytes, to build the row in.
  virtual std::uint8_t* Row(std::uint32_t y) = 0;
  // Row y is complete; false ends the decode, as a failure.
  virtual bool Done(std::uint32_t y) = 0;
};

// One stored row of an uncompressed picture (layout.rowBytes bytes) as width pixels. False
// when a pixel names a colour the palette does not have.
bool ConvertBmpRow(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba);

// Every stored row of an uncompressed picture, taken from stream in file order.
bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, BmpRowTarget& target);

// A run-length coded picture (RLE8 or RLE4), every row from the bottom up; pixels the stream
// skips (delta codes, early ends of a line or of the picture) are black. False when the stream
// is cut short, a run passes the end of its row or of the picture, a delta leaves the picture,
// or an index names a colour the palette does not have.
bool DecodeBmpRle(const BmpLayout& layout, BmpStream& stream, BmpRowTarget& target);

}  // namespace platform::posix
