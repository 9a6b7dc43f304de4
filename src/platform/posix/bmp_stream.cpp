/*
 * Serves a byte range of a file through one buffer: Take returns a pointer into the block, and
 * when too few bytes remain Refill slides the leftover bytes to the front and reads on behind
 * them. A pointer from Take therefore stays valid only until the next Take.
 */
#include "platform/posix/bmp_stream.h"

#include <algorithm>
#include <cstring>

namespace platform::posix {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

BmpStream::BmpStream(const OpenFile& file, std::uint64_t begin, std::uint64_t end,
                     std::size_t maxTake)
    : file_(file), unread_(begin), fileEnd_(end), block_(HeldBytes(maxTake)) {
  next_ = end_ = block_.data();
}

// The block holds at least one whole Take, so any allowed count can be met after a refill.
std::size_t BmpStream::HeldBytes(std::size_t maxTake) {
  return std::max(kBlockBytes, maxTake);
}

const std::uint8_t* BmpStream::Take(std::size_t count) {
  if (static_cast<std::size_t>(end_ - next_) < count && !Refill(count)) return nullptr;
  const std::uint8_t* taken = next_;
  next_ += count;
  return taken;
}

// Moves what is left of the block to its front and reads on behind it.
bool BmpStream::Refill(std::size_t count) {
  if (count > block_.size()) return false;
  const auto left = static_cast<std::size_t>(end_ - next_);
  std::memmove(block_.data(), next_, left);
  const std::size_t room = block_.size() - left;
  // The read stops at the range's end, never past it.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(room, fileEnd_ - unread_));
  // On failure the leftover bytes are kept at the front and nothing is taken.
  if (left + wanted < count || !ReadAt(file_, unread_, block_.data() + left, wanted)) {
    next_ = block_.data();
    end_ = next_ + left;
    return false;
  }
  unread_ += wanted;
  next_ = block_.data();
  end_ = next_ + left + wanted;
  return true;
}

}  // namespace platform::posix
