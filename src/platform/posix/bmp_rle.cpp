// bmp_rle.cpp — RLE8 and RLE4 streams, decoded from the bottom row up into one row at a time.
//
// A stream is a series of two-byte codes: a count and an index (a run of count pixels; RLE4
// alternates the byte's two indices), or 0 and then 0 (end of line), 1 (end of picture),
// 2 and two bytes dx, dy (move right and up), or n >= 3 and n indices (an absolute run, padded
// to an even number of bytes). A stream that ends without an end of picture is accepted only
// once every row has been ended.
#include "platform/posix/bmp_rows.h"

namespace platform::posix {

namespace {

// Target: WholeRows or ColumnRows (bmp_rows.h), which say where the pixels go.
template <typename Target>
class RleDecoder {
 public:
  RleDecoder(const BmpLayout& layout, Target& target) : layout_(layout), target_(target) {}

  bool Run(BmpStream& stream) {
    StartRow();
    for (;;) {
      const std::uint8_t* code = stream.Take(2);
      if (code == nullptr) return y_ == layout_.height && stream.AtEnd();
      const std::uint32_t count = code[0];
      const std::uint32_t value = code[1];
      if (count > 0) {
        if (!Fits(count) || !EncodedRun(count, value)) return false;
      } else if (value == 0) {
        if (!EndLine()) return false;
      } else if (value == 1) {
        return EndPicture();
      } else if (value == 2) {
        const std::uint8_t* move = stream.Take(2);
        if (move == nullptr || !Delta(move[0], move[1])) return false;
      } else {
        const std::uint32_t bytes = layout_.coding == BmpCoding::rle8 ? value : (value + 1) / 2;
        const std::uint8_t* indices = stream.Take(bytes + (bytes & 1));
        if (indices == nullptr || !Fits(value) || !AbsoluteRun(value, indices)) return false;
      }
    }
  }

 private:
  // A run of count pixels from x stays in a row of the picture.
  bool Fits(std::uint32_t count) const {
    return y_ < layout_.height && count <= layout_.width - x_;
  }

  bool Put(std::uint32_t index) {
    if (index >= layout_.paletteEntries) return false;
    target_.Fill(x_++, 1, layout_.palette[index]);
    return true;
  }

  bool EncodedRun(std::uint32_t count, std::uint32_t value) {
    if (layout_.coding == BmpCoding::rle8) {
      if (value >= layout_.paletteEntries) return false;
      target_.Fill(x_, count, layout_.palette[value]);
      x_ += count;
      return true;
    }
    const std::uint32_t pair[2] = {value >> 4, value & 0xF};
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!Put(pair[i & 1])) return false;
    }
    return true;
  }

  bool AbsoluteRun(std::uint32_t count, const std::uint8_t* indices) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t index = layout_.coding == BmpCoding::rle8
                                      ? indices[i]
                                      : (i % 2 == 0 ? indices[i / 2] >> 4 : indices[i / 2] & 0xF);
      if (!Put(index)) return false;
    }
    return true;
  }

  // Row y_ starts black: pixels no code sets stay black.
  void StartRow() {
    x_ = 0;
    if (y_ >= layout_.height) return;
    target_.Begin(y_);
  }

  bool FinishRow() {
    if (!target_.Done(y_)) return false;
    ++y_;
    StartRow();
    return true;
  }

  // Past the last row an end of line changes nothing.
  bool EndLine() {
    if (y_ == layout_.height) return true;
    return FinishRow();
  }

  bool EndPicture() {
    while (y_ < layout_.height) {
      if (!FinishRow()) return false;
    }
    return true;
  }

  bool Delta(std::uint32_t right, std::uint32_t up) {
    if (y_ >= layout_.height || right > layout_.width - x_ || up >= layout_.height - y_) {
      return false;
    }
    const std::uint32_t x = x_ + right;
    for (std::uint32_t k = 0; k < up; ++k) {
      if (!FinishRow()) return false;
    }
    x_ = x;
    return true;
  }

  const BmpLayout& layout_;
  Target& target_;
  std::uint32_t x_ = 0;
  std::uint32_t y_ = 0;
};

}  // namespace

bool DecodeBmpRle(const BmpLayout& layout, BmpStream& stream, WholeRows& target) {
  return RleDecoder(layout, target).Run(stream);
}

bool DecodeBmpRle(const BmpLayout& layout, BmpStream& stream, ColumnRows& target) {
  return RleDecoder(layout, target).Run(stream);
}

}  // namespace platform::posix
