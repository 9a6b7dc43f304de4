// bmp_rows.h — a BMP's pixels turned into rows of red, green, blue and 255, one row at a time,
// the same way for a full decode and for a row-sampled one.
//
// The rows go to a target: WholeRows builds every pixel of a row (into the whole picture, or
// into one line handed to a sink); ColumnRows keeps only the columns a sink wants, so that a
// header that declares a row of a hundred million pixels costs the few columns a cell reads,
// not the row. Both refuse exactly the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/bmp_layout.h"
#include "platform/posix/bmp_stream.h"

namespace platform::posix {

// Every column of each row, built in memory the caller gives: row y at pixels + y × stride (a
// whole picture), or (stride 0) every row in the one line at pixels, each handed to the sink
// when it is among the wanted rows. Rows are counted from the bottom.
class WholeRows final {
 public:
  WholeRows(const BmpLayout& layout, std::uint8_t* pixels, std::size_t stride,
            PictureRowSink* sink = nullptr, const std::vector<std::uint32_t>* wanted = nullptr)
      : layout_(layout), pixels_(pixels), stride_(stride), sink_(sink), wanted_(wanted) {}

  // Stored row y of an uncompressed picture; false when a pixel names a colour the palette
  // lacks, or the decode is to end.
  bool TakeStored(std::uint32_t y, const std::uint8_t* stored);
  // A coded row y begins, every pixel black.
  void Begin(std::uint32_t y);
  // count pixels from x take the colour word (RgbaWord).
  void Fill(std::uint32_t x, std::uint32_t count, std::uint32_t word);
  // Row y is complete; false ends the decode, as a failure.
  bool Done(std::uint32_t y);

 private:
  std::uint8_t* Row(std::uint32_t y) const { return pixels_ + std::size_t{y} * stride_; }

  const BmpLayout& layout_;
  std::uint8_t* pixels_;
  std::size_t stride_;
  PictureRowSink* sink_;
  const std::vector<std::uint32_t>* wanted_;
  std::uint8_t* row_ = nullptr;
};

// The wanted columns (ascending) of the wanted rows (ascending), built in line (4 bytes a
// wanted column) and handed to the sink. Every row is still checked as a whole decode checks
// it.
class ColumnRows final {
 public:
  ColumnRows(const BmpLayout& layout, PictureRowSink& sink, const std::vector<std::uint32_t>& rows,
             const std::vector<std::uint32_t>& columns, std::uint8_t* line)
      : layout_(layout), sink_(sink), rows_(rows), columns_(columns), line_(line) {}

  bool TakeStored(std::uint32_t y, const std::uint8_t* stored);
  void Begin(std::uint32_t y);
  void Fill(std::uint32_t x, std::uint32_t count, std::uint32_t word);
  bool Done(std::uint32_t y);

 private:
  const BmpLayout& layout_;
  PictureRowSink& sink_;
  const std::vector<std::uint32_t>& rows_;
  const std::vector<std::uint32_t>& columns_;
  std::uint8_t* line_;
  bool rowWanted_ = false;
};

// True when row is among the ascending rows.
bool WantedRow(const std::vector<std::uint32_t>& rows, std::uint32_t row);

// One stored row of an uncompressed picture (layout.rowBytes bytes) as width pixels. False
// when a pixel names a colour the palette does not have.
bool ConvertBmpRow(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba);

// Every stored row of an uncompressed picture, taken from stream in file order.
bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, WholeRows& target);
bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, ColumnRows& target);

// A run-length coded picture (RLE8 or RLE4), every row from the bottom up; pixels the stream
// skips (delta codes, early ends of a line or of the picture) are black. False when the stream
// is cut short, a run passes the end of its row or of the picture, a delta leaves the picture,
// or an index names a colour the palette does not have.
bool DecodeBmpRle(const BmpLayout& layout, BmpStream& stream, WholeRows& target);
bool DecodeBmpRle(const BmpLayout& layout, BmpStream& stream, ColumnRows& target);

}  // namespace platform::posix
