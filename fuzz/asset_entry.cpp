// asset_entry.cpp — asset files through ReadBitmapIntoSlot, into a slot that held a picture.
//
// Afterwards the slot must be either as it was, empty of pixels (a short file keeps the
// header's size), a loaded picture of zero width or height without pixels, or a loaded
// picture whose width × height × 3 bytes are all there.
#include <memory>

#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "world/asset_bitmaps.h"
#include "world/world_state.h"

namespace fuzz {

namespace {

constexpr int kSlot = 1200;  // one of the slots the window uploads as a texture

void FillWithOnePixel(TextureSlot& slot) {
  slot.pixels = std::make_unique<std::uint8_t[]>(3);
  slot.width = slot.height = 1;
  slot.channels = 3;
}

}  // namespace

void AssetBitmap(const std::uint8_t* data, std::size_t size) {
  const KeptWorkingDirectory kept;
  const std::filesystem::path path = ScratchFolder("assets") / "asset.bmp";
  WriteInput(path, data, size);
  if (!worldState.textureSlots) {
    worldState.textureSlots = std::make_unique<TextureSlot[]>(textureSlotCount);
  }
  TextureSlot& slot = worldState.textureSlots[kSlot];
  FillWithOnePixel(slot);
  const std::uint8_t* before = slot.pixels.get();

  if (ReadBitmapIntoSlot(path.c_str(), kSlot)) {
    if (slot.channels != 3 || slot.width < 0 || slot.height < 0) {
      Breach("a loaded slot has a negative size or not three channels");
    }
    if (slot.width == 0 || slot.height == 0) {
      if (slot.pixels) Breach("a picture of no pixels kept pixels");
      slot = TextureSlot{};
      return;
    }
    if (!slot.pixels) Breach("a loaded slot with a size has no pixels");
    // The last byte the slot's users may read must be inside its memory.
    const std::size_t bytes = std::size_t(slot.width) * std::size_t(slot.height) * 3;
    volatile std::uint8_t last = slot.pixels[bytes - 1];
    (void)last;
  } else {
    const bool unchanged = slot.pixels.get() == before && slot.width == 1 && slot.height == 1;
    if (!unchanged && slot.pixels) Breach("a refused file changed the slot's pixels");
  }
  slot = TextureSlot{};
}

}  // namespace fuzz
