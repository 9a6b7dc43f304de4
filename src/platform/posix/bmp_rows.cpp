/*
 * Turns stored BMP rows into words of red, green, blue and 255 and hands them to one of two
 * targets. DecodeStoredRows takes rowBytes bytes a row from the stream in file order, numbers the
 * row from the bottom and passes it to the target's TakeStored: WholeRows converts every pixel
 * with ConvertBmpRow, while ColumnRows checks the whole row with StoredRowInPalette and builds
 * only the wanted columns through PixelOf. The run-length decoder drives the same targets through
 * Begin, Fill and Done instead. Each row is checked against a short palette whether it is wanted
 * or not.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/posix/bmp_rows.h"

namespace platform::posix {

namespace {

// RgbaWord puts red in the low byte, so copying the word with memcpy leaves red, green, blue, 255
// in memory order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are written as words");

void PutWord(std::uint8_t* at, std::uint32_t word) {
  std::memcpy(at, &word, 4);
}

// The word once, then the filled part copied onto the rest, doubling: a few copies a row
// rather than a step a pixel.
void FillWords(std::uint8_t* at, std::uint32_t count, std::uint32_t word) {
  // Without this the first memcpy would write one pixel even for an empty run.
  if (count == 0) return;
  std::memcpy(at, &word, 4);
  std::size_t filled = 1;
  // Example, count 5: after the first word filled is 1, then copies of 1, 2 and 1 words bring it
  // to 2, 4 and 5.
  while (filled < count) {
    const std::size_t copied = std::min<std::size_t>(filled, count - filled);
    std::memcpy(at + filled * 4, at, copied * 4);
    filled += copied;
  }
}

// The index of pixel x among indices of `bits` bits, packed from each byte's high bits down.
template <std::uint32_t bits>
std::uint32_t IndexAt(const std::uint8_t* stored, std::uint32_t x) {
  constexpr std::uint32_t perByte = 8 / bits;
  constexpr std::uint32_t mask = (1u << bits) - 1;
  // Example, bits 4 and x 3: perByte is 2, so byte 1 is read with shift 8 - 4 - 4 = 0, giving its
  // low four bits.
  return (stored[x / perByte] >> (8 - bits - (x % perByte) * bits)) & mask;
}

template <std::uint32_t bits>
bool ConvertIndexed(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba) {
  // The palette array has 256 entries, so any index can be looked up at once; the row is refused
  // afterwards if its highest index lies at or past paletteEntries.
  std::uint32_t highest = 0;
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    const std::uint32_t index = IndexAt<bits>(stored, x);
    highest = index > highest ? index : highest;
    PutWord(rgba + std::size_t{x} * 4, layout.palette[index]);
  }
  return highest < layout.paletteEntries;
}

// Every index of a stored row names a colour of the palette.
template <std::uint32_t bits>
bool IndicesInPalette(const BmpLayout& layout, const std::uint8_t* stored) {
  // The same check as ConvertIndexed, without writing any pixel.
  std::uint32_t highest = 0;
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    highest = std::max(highest, IndexAt<bits>(stored, x));
  }
  return highest < layout.paletteEntries;
}

// Bytes are read one by one, low byte first, so the word need not be aligned; bytes 0x34, 0x12
// give 0x1234.
std::uint32_t WordAt(const std::uint8_t* at, std::uint32_t bytes) {
  std::uint32_t word = at[0] | (std::uint32_t{at[1]} << 8);
  if (bytes == 4) word |= (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24);
  return word;
}

// Each channel is shifted down, masked and widened through its own table to eight bits.
std::uint32_t MaskedWord(const BmpLayout& layout, std::uint32_t word) {
  const BmpChannel& red = layout.channels[0];
  const BmpChannel& green = layout.channels[1];
  const BmpChannel& blue = layout.channels[2];
  return RgbaWord(red.widened[(word >> red.shift) & red.mask],
                  green.widened[(word >> green.shift) & green.mask],
                  blue.widened[(word >> blue.shift) & blue.mask]);
}

template <std::uint32_t bytes>
void ConvertMasked(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* rgba) {
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    PutWord(rgba + std::size_t{x} * 4,
            MaskedWord(layout, WordAt(stored + std::size_t{x} * bytes, bytes)));
  }
}

// Stored bytes run blue, green, red; with bytes 4 the fourth byte of each pixel is skipped.
template <std::uint32_t bytes>
void ConvertBgr(std::uint32_t width, const std::uint8_t* stored, std::uint8_t* rgba) {
  for (std::uint32_t x = 0; x < width; ++x, stored += bytes, rgba += 4) {
    PutWord(rgba, RgbaWord(stored[2], stored[1], stored[0]));
  }
}

// Pixel x of a stored row of an uncompressed picture, as ConvertBmpRow gives it.
std::uint32_t PixelOf(const BmpLayout& layout, const std::uint8_t* stored, std::uint32_t x) {
  // One pixel as ConvertBmpRow would build it, without its palette check, which StoredRowInPalette
  // makes for the whole row. The rle cases fall through to black.
  switch (layout.coding) {
    case BmpCoding::indexed:
      if (layout.bits == 1) return layout.palette[IndexAt<1>(stored, x)];
      if (layout.bits == 4) return layout.palette[IndexAt<4>(stored, x)];
      return layout.palette[IndexAt<8>(stored, x)];
    case BmpCoding::bgr24:
    case BmpCoding::bgr32: {
      const std::uint8_t* at =
          stored + std::size_t{x} * (layout.coding == BmpCoding::bgr24 ? 3 : 4);
      return RgbaWord(at[2], at[1], at[0]);
    }
    case BmpCoding::masked: {
      // 16-bit words take 2 bytes; any other masked depth is read as 4.
      const std::uint32_t bytes = layout.bits == 16 ? 2 : 4;
      return MaskedWord(layout, WordAt(stored + std::size_t{x} * bytes, bytes));
    }
    case BmpCoding::rle8:
    case BmpCoding::rle4:
      break;
  }
  return RgbaWord(0, 0, 0);
}

// Only a short palette leaves an index without a colour.
bool StoredRowInPalette(const BmpLayout& layout, const std::uint8_t* stored) {
  // With a full palette every index the depth can hold names an entry, so only a short palette
  // needs the scan.
  if (layout.coding != BmpCoding::indexed || !layout.paletteShort) return true;
  if (layout.bits == 1) return IndicesInPalette<1>(layout, stored);
  if (layout.bits == 4) return IndicesInPalette<4>(layout, stored);
  return IndicesInPalette<8>(layout, stored);
}

template <typename Target>
bool DecodeStoredRows(const BmpLayout& layout, BmpStream& stream, Target& target) {
  // Rows are counted from the bottom: in a top-down file of 10 rows, stored row 0 becomes y 9.
  for (std::uint32_t stored = 0; stored < layout.height; ++stored) {
    const std::uint32_t y = layout.topDown ? layout.height - 1 - stored : stored;
    // rowBytes includes each row's padding, so one Take moves to the start of the next stored row;
    // null when the file runs out.
    const std::uint8_t* bytes = stream.Take(static_cast<std::size_t>(layout.rowBytes));
    if (bytes == nullptr || !target.TakeStored(y, bytes)) return false;
  }
  return true;
}

}  // namespace

// Run-length codings have no case that converts, so they return false.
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

bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, WholeRows& target) {
  return DecodeStoredRows(layout, stream, target);
}

bool DecodeStoredBmpRows(const BmpLayout& layout, BmpStream& stream, ColumnRows& target) {
  return DecodeStoredRows(layout, stream, target);
}

// rows must be ascending for binary_search to find a row.
bool WantedRow(const std::vector<std::uint32_t>& rows, std::uint32_t row) {
  return std::binary_search(rows.begin(), rows.end(), row);
}

// row_ is set first so that Done hands this row's memory to the sink; with stride 0 every row
// reuses the same line.
bool WholeRows::TakeStored(std::uint32_t y, const std::uint8_t* stored) {
  row_ = Row(y);
  return ConvertBmpRow(layout_, stored, row_) && Done(y);
}

// Pixels that no later Fill reaches stay black.
void WholeRows::Begin(std::uint32_t y) {
  row_ = Row(y);
  FillWords(row_, layout_.width, RgbaWord(0, 0, 0));
}

void WholeRows::Fill(std::uint32_t x, std::uint32_t count, std::uint32_t word) {
  FillWords(row_ + std::size_t{x} * 4, count, word);
}

bool WholeRows::Done(std::uint32_t y) {
  // Without a sink the decode fills a whole picture and no finished row can stop it.
  if (sink_ == nullptr) return true;
  if (WantedRow(*wanted_, y)) sink_->TakeRow(y, row_);
  return !sink_->Cancelled();
}

bool ColumnRows::TakeStored(std::uint32_t y, const std::uint8_t* stored) {
  // Any row may refuse the file, wanted or not.
  if (!StoredRowInPalette(layout_, stored)) return false;
  // Only wanted rows are built, but cancellation is checked after every row.
  if (WantedRow(rows_, y)) {
    std::uint8_t* out = line_;
    for (const std::uint32_t x : columns_) {
      PutWord(out, PixelOf(layout_, stored, x));
      out += 4;
    }
    sink_.TakeRow(y, line_);
  }
  return !sink_.Cancelled();
}

void ColumnRows::Begin(std::uint32_t y) {
  // For an unwanted row nothing is cleared, and Fill and Done hand nothing on.
  rowWanted_ = WantedRow(rows_, y);
  if (rowWanted_) FillWords(line_, static_cast<std::uint32_t>(columns_.size()), RgbaWord(0, 0, 0));
}

void ColumnRows::Fill(std::uint32_t x, std::uint32_t count, std::uint32_t word) {
  if (!rowWanted_) return;
  // end is 64-bit so that x + count cannot wrap. Example, columns {2, 5, 9} and Fill(4, 3):
  // lower_bound starts at 5, which is below 7, so only slot 1 is written.
  const std::uint64_t end = std::uint64_t{x} + count;
  for (auto column = std::lower_bound(columns_.begin(), columns_.end(), x);
       column != columns_.end() && *column < end; ++column) {
    PutWord(line_ + static_cast<std::size_t>(column - columns_.begin()) * 4, word);
  }
}

bool ColumnRows::Done(std::uint32_t y) {
  if (rowWanted_) sink_.TakeRow(y, line_);
  return !sink_.Cancelled();
}

}  // namespace platform::posix
