// pixel_store.cpp — the memory decoded pixels are written into; the same on every platform.
#include "platform/platform.h"

namespace platform {

std::uint8_t* PixelStore::Reserve(std::size_t size) {
  if (size > capacity_) {
    bytes_.reset();  // the old block goes before the new one is taken
    capacity_ = 0;
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    capacity_ = size;
  }
  return bytes_.get();
}

void PixelStore::Release() {
  bytes_.reset();
  capacity_ = 0;
}

}  // namespace platform
