// asset_bitmaps.h — the world's asset bitmaps: the reader of one 24-bit BMP file into one
// texture slot, and the catalogue of files that start-up loads.
//
// Asset files are only ever read: a missing file stays missing, nothing is created or
// written in the asset folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The folders of the catalogue, in load order.
enum class AssetGroup : std::uint8_t { cross, unit, land, dungeon, structure, item, screen, cube };

struct AssetEntry {
  AssetGroup group;
  const char* folder;  // below the start directory, such as "bmp_unit"
  const char* file;
  int slot;  // texture slot the file fills
};

// The 214 files in load order.
std::span<const AssetEntry> AssetCatalogue();
// The entry's path relative to the start directory, such as "./bmp_unit/unit_dog.bmp".
std::string AssetPath(const AssetEntry& entry);

// Largest asset file the reader accepts; a header that promises more pixel bytes than this
// is refused outright.
inline constexpr std::size_t kMaxBitmapFileBytes = std::size_t{256} << 20;

// Loads one uncompressed 24-bit bottom-up BMP into slot slotIndex of the world's texture
// table as packed red, green, blue rows, bottom row first. On a missing, unreadable, short,
// non-BMP, non-24-bit or impossible-size file the slot is left as it was and false returned.
// When the pixel data is shorter than the header promises, the slot keeps the header's size
// and channel count but no pixels, and false is returned. A zero width or height is a picture
// of no pixels: the slot keeps that size, holds no pixels, and true is returned.
bool ReadBitmapIntoSlot(const char* path, int slotIndex);
// The same for a file already read: its bytes.
bool PutBitmapIntoSlot(const std::vector<std::uint8_t>& file, int slotIndex);

// The catalogue's files as read from the asset folders below the working directory: the bytes
// of each one there (nothing for one missing or unreadable). The folder reads, which a share
// may take long to answer or never answer, apart from filling the world: any thread may read,
// touching no record.
struct AssetFiles {
  std::vector<std::optional<std::vector<std::uint8_t>>> bytes;  // by catalogue entry
};
AssetFiles ReadAssetFiles();
// Fills the texture table from files read before, ignoring individual failures.
void LoadAssetBitmaps(const AssetFiles& files);
// Reads the whole catalogue into the texture table, ignoring individual failures.
void LoadAssetBitmaps();
