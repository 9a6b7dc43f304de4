// bmp_stream.h — a BMP's pixel bytes in file order, read from the open file a block at a time,
// so that a decode that walks every row holds only a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/posix/regular_file.h"

namespace platform::posix {

class BmpStream {
 public:
  // The bytes [begin, end) of an open file; Take asks for at most maxTake bytes at once.
  BmpStream(const OpenFile& file, std::uint64_t begin, std::uint64_t end, std::size_t maxTake);

  // The bytes a stream holds for a maxTake.
  static std::size_t HeldBytes(std::size_t maxTake);

  // The next count bytes (at most maxTake), valid until the next call; null, taking nothing,
  // when fewer are left.
  const std::uint8_t* Take(std::size_t count);
  // True when every byte has been taken.
  bool AtEnd() const { return next_ == end_ && unread_ == fileEnd_; }

 private:
  bool Refill(std::size_t count);

  const OpenFile& file_;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t unread_ = 0;  // the file's next byte not yet in the block
  std::uint64_t fileEnd_ = 0;
  std::vector<std::uint8_t> block_;
};

}  // namespace platform::posix
