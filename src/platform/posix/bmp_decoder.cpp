// bmp_decoder.cpp — BMP files through our own reader (bmp_layout, bmp_rows, bmp_rle).
//
// Both decodes read the open file as they go, never the whole of it at once. A full decode
// builds each row straight into its place in the caller's memory, bottom row first. A
// row-sampled decode keeps one row, and of it only the columns the sink wants when it names
// them: an uncompressed picture whose pixels all name colours of the palette gives each wanted
// row by reading that row alone from the file; a run-length coded one, or one whose palette is
// short (so that any row may hold an index it lacks and refuse the file), is read from its
// start, a block at a time. Both ways the rows come from the same code, so they hold the same
// bytes and refuse the same files. Everything a row-sampled decode holds is asked of the sink's
// Reserve first, at once.
#include <algorithm>
#include <vector>

#include "platform/posix/bmp_layout.h"
#include "platform/posix/bmp_rows.h"
#include "platform/posix/bmp_stream.h"
#include "platform/posix/picture_decoders.h"

namespace platform::posix {

namespace {

bool Coded(const BmpLayout& layout) {
  return layout.coding == BmpCoding::rle8 || layout.coding == BmpCoding::rle4;
}

// Every row, in the order the file stores them.
template <typename Target>
bool DecodeAllRows(const BmpLayout& layout, BmpStream& stream, Target& target) {
  return Coded(layout) ? DecodeBmpRle(layout, stream, target)
                       : DecodeStoredBmpRows(layout, stream, target);
}

bool Streamed(const BmpLayout& layout) {
  return Coded(layout) || layout.paletteShort;
}

// The wanted rows read one by one, each converted into the target.
template <typename Target>
bool DecodeRowByRow(const OpenFile& file, const BmpLayout& layout,
                    const std::vector<std::uint32_t>& wanted, std::uint8_t* bytes,
                    PictureRowSink& sink, Target& target) {
  for (const std::uint32_t y : wanted) {
    if (y >= layout.height) continue;
    const std::uint32_t index = layout.topDown ? layout.height - 1 - y : y;
    if (!ReadAt(file, layout.pixelOffset + layout.rowBytes * index, bytes,
                static_cast<std::size_t>(layout.rowBytes)) ||
        !target.TakeStored(y, bytes) || sink.Cancelled()) {
      return false;
    }
  }
  return true;
}

bool DecodeWantedRows(const OpenFile& file, std::size_t size, std::uint64_t maxPixels,
                      PictureRowSink& sink) {
  if (sink.Cancelled()) return false;
  std::vector<std::uint8_t> head(std::min<std::size_t>(size, kBmpLayoutBytes));
  if (!ReadAt(file, 0, head.data(), head.size())) return false;
  BmpLayout layout;
  if (!ReadBmpLayout(head.data(), head.size(), size, maxPixels, layout)) return false;
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> columns;
  sink.WantRows(layout.width, layout.height, rows, columns);
  const bool everyColumn = columns.empty();
  const std::size_t lineBytes = (everyColumn ? std::size_t{layout.width} : columns.size()) * 4;
  const auto rowBytes = static_cast<std::size_t>(layout.rowBytes);
  const std::size_t inputBytes = Streamed(layout) ? BmpStream::HeldBytes(rowBytes) : rowBytes;
  if (!sink.Reserve(lineBytes + inputBytes)) return false;

  PixelStore line;
  std::uint8_t* const rgba = line.Reserve(lineBytes);
  WholeRows whole(layout, rgba, 0, &sink, &rows);
  ColumnRows some(layout, sink, rows, columns, rgba);
  if (Streamed(layout)) {
    BmpStream stream(file, layout.pixelOffset, size, rowBytes);
    const bool decoded =
        everyColumn ? DecodeAllRows(layout, stream, whole) : DecodeAllRows(layout, stream, some);
    return decoded && !sink.Cancelled();
  }
  PixelStore stored;
  std::uint8_t* const bytes = stored.Reserve(rowBytes);
  return everyColumn ? DecodeRowByRow(file, layout, rows, bytes, sink, whole)
                     : DecodeRowByRow(file, layout, rows, bytes, sink, some);
}

}  // namespace

bool DecodeBmp(const OpenFile& file, std::size_t size, std::uint64_t maxPixels, PixelStore& rgba,
               std::uint32_t& width, std::uint32_t& height) {
  std::vector<std::uint8_t> head(std::min<std::size_t>(size, kBmpLayoutBytes));
  if (!ReadAt(file, 0, head.data(), head.size())) return false;
  BmpLayout layout;
  if (!ReadBmpLayout(head.data(), head.size(), size, maxPixels, layout)) return false;
  std::uint8_t* pixels = rgba.Reserve(std::size_t{layout.width} * layout.height * 4);
  WholeRows rows(layout, pixels, std::size_t{layout.width} * 4);
  BmpStream stream(file, layout.pixelOffset, size, static_cast<std::size_t>(layout.rowBytes));
  if (!DecodeAllRows(layout, stream, rows)) return false;
  width = layout.width;
  height = layout.height;
  return true;
}

DecodeResult DecodeBmpRows(const OpenFile& file, std::size_t size, std::uint64_t maxPixels,
                           PictureRowSink& sink) {
  const bool decoded = DecodeWantedRows(file, size, maxPixels, sink);
  return decoded ? DecodeResult::ok : FailureOf(file, sink);
}

}  // namespace platform::posix
