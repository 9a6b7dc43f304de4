// bmp_decoder.cpp — BMP files through our own reader (bmp_layout, bmp_rows, bmp_rle).
//
// Both decodes read the open file as they go, never the whole of it at once. A full decode
// builds each row straight into its place in the caller's memory, bottom row first. A row-sampled
// decode keeps one row: an uncompressed picture whose pixels all name colours of the palette gives
// each wanted row by reading that row alone from the file; a run-length coded one, or one whose
// palette is short (so that any row may hold an index it lacks and refuse the file), is read from
// its start, a block at a time. Both ways the rows come from the same code, so they hold the same
// bytes and refuse the same files.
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
bool DecodeAllRows(const BmpLayout& layout, BmpStream& stream, BmpRowTarget& target) {
  return Coded(layout) ? DecodeBmpRle(layout, stream, target)
                       : DecodeStoredBmpRows(layout, stream, target);
}

// Rows built in place in the whole picture.
class PictureRows final : public BmpRowTarget {
 public:
  PictureRows(std::uint8_t* pixels, std::uint32_t width) : pixels_(pixels), width_(width) {}
  std::uint8_t* Row(std::uint32_t y) override { return pixels_ + std::size_t{y} * width_ * 4; }
  bool Done(std::uint32_t) override { return true; }

 private:
  std::uint8_t* pixels_;
  std::uint32_t width_;
};

// Rows built one at a time in line; the wanted ones handed to the sink.
class SampledRows final : public BmpRowTarget {
 public:
  SampledRows(PictureRowSink& sink, std::uint8_t* line, std::uint32_t height,
              const std::vector<std::uint32_t>& wanted)
      : sink_(sink), line_(line), wanted_(height, false) {
    for (const std::uint32_t row : wanted) {
      if (row < height) wanted_[row] = true;
    }
  }
  std::uint8_t* Row(std::uint32_t) override { return line_; }
  bool Done(std::uint32_t y) override {
    if (wanted_[y]) sink_.TakeRow(y, line_);
    return !sink_.Cancelled();
  }

 private:
  PictureRowSink& sink_;
  std::uint8_t* line_;
  std::vector<bool> wanted_;
};

}  // namespace

bool DecodeBmp(const OpenFile& file, std::size_t size, std::uint64_t maxPixels, PixelStore& rgba,
               std::uint32_t& width, std::uint32_t& height) {
  std::vector<std::uint8_t> head(std::min<std::size_t>(size, kBmpLayoutBytes));
  if (!ReadAt(file, 0, head.data(), head.size())) return false;
  BmpLayout layout;
  if (!ReadBmpLayout(head.data(), head.size(), size, maxPixels, layout)) return false;
  std::uint8_t* pixels = rgba.Reserve(std::size_t{layout.width} * layout.height * 4);
  PictureRows rows(pixels, layout.width);
  BmpStream stream(file, layout.pixelOffset, size, static_cast<std::size_t>(layout.rowBytes));
  if (!DecodeAllRows(layout, stream, rows)) return false;
  width = layout.width;
  height = layout.height;
  return true;
}

bool DecodeBmpRows(const OpenFile& file, std::size_t size, std::uint64_t maxPixels,
                   PictureRowSink& sink) {
  if (sink.Cancelled()) return false;
  std::vector<std::uint8_t> head(std::min<std::size_t>(size, kBmpLayoutBytes));
  if (!ReadAt(file, 0, head.data(), head.size())) return false;
  BmpLayout layout;
  if (!ReadBmpLayout(head.data(), head.size(), size, maxPixels, layout)) return false;
  std::vector<std::uint32_t> wanted;
  sink.WantRows(layout.width, layout.height, wanted);
  PixelStore line;
  std::uint8_t* const rgba = line.Reserve(std::size_t{layout.width} * 4);
  if (Coded(layout) || layout.paletteShort) {
    SampledRows rows(sink, rgba, layout.height, wanted);
    BmpStream stream(file, layout.pixelOffset, size, static_cast<std::size_t>(layout.rowBytes));
    return DecodeAllRows(layout, stream, rows) && !sink.Cancelled();
  }
  PixelStore stored;
  std::uint8_t* const bytes = stored.Reserve(static_cast<std::size_t>(layout.rowBytes));
  for (const std::uint32_t y : wanted) {
    if (y >= layout.height) continue;
    const std::uint32_t index = layout.topDown ? layout.height - 1 - y : y;
    if (!ReadAt(file, layout.pixelOffset + layout.rowBytes * index, bytes,
                static_cast<std::size_t>(layout.rowBytes)) ||
        !ConvertBmpRow(layout, bytes, rgba)) {
      return false;
    }
    sink.TakeRow(y, rgba);
    if (sink.Cancelled()) return false;
  }
  return true;
}

}  // namespace platform::posix
