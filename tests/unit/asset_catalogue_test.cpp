/*
 * Checks the fixed catalogue of asset bitmaps and the loader that reads it into the world's
 * texture slots. AssetCatalogue gives entries of group, folder, file and slot, AssetPath turns an
 * entry into a path relative to the start directory, and LoadAssetBitmaps reads every entry into
 * its slot, which FindTextureSlot then finds. The fixture gives worldState a fresh slot table
 * before each loader test, so only what the load wrote can be seen. The plain TEST cases read the
 * catalogue alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "bmp_fixture.h"
#include "launcher_fixture.h"
#include "world/asset_bitmaps.h"
#include "world/world_state.h"

namespace {

// Indexed by an AssetGroup's numeric value, so the order here must follow the group order, cross
// first and cube last.
const char* const kFolders[] = {"bmp_cross",     "bmp_unit", "bmp_land", "bmp_dungeon",
                                "bmp_structure", "bmp_item", "bmp_scr",  "bmp_cube"};

class AssetCatalogueTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // Allocated here because the loader writes into worldState.textureSlots; make_unique
    // value-initialises every slot.
    worldState.textureSlots = std::make_unique<TextureSlot[]>(textureSlotCount);
  }
};

TEST(AssetCatalogue, HoldsTheFilesOfEachGroupInLoadOrder) {
  const auto catalogue = AssetCatalogue();
  // The eight runs below, end to end: 1 + 58 + 27 + 40 + 10 + 56 + 1 + 21 = 214.
  ASSERT_EQ(catalogue.size(), 214u);
  // Groups come in load order, each as one run, with these sizes and folders.
  const std::pair<AssetGroup, int> runs[] = {{AssetGroup::cross, 1},      {AssetGroup::unit, 58},
                                             {AssetGroup::land, 27},      {AssetGroup::dungeon, 40},
                                             {AssetGroup::structure, 10}, {AssetGroup::item, 56},
                                             {AssetGroup::screen, 1},     {AssetGroup::cube, 21}};
  // at walks the catalogue once across all runs, so a run of the wrong length shifts the check for
  // every later group.
  std::size_t at = 0;
  for (const auto& [group, count] : runs) {
    for (int k = 0; k < count; ++k, ++at) {
      EXPECT_EQ(catalogue[at].group, group) << at;
    }
  }
  // Only the first 193 entries, every group before cube, are checked: cube entries after the
  // seventh come from bmp_unit, so their folder does not follow their group.
  for (std::size_t k = 0; k < 193; ++k) {
    const std::string folder = catalogue[k].folder;
    EXPECT_EQ(folder, kFolders[static_cast<int>(catalogue[k].group)]) << k;
  }

  // Every slot is filled by exactly one entry; sixteen files are read into two slots.
  std::set<int> slots;
  // Counts the reads of each folder and file pair: 214 entries minus 16 second reads leaves 198
  // distinct files.
  std::map<std::pair<std::string, std::string>, int> reads;
  for (const AssetEntry& entry : catalogue) {
    EXPECT_TRUE(slots.insert(entry.slot).second) << entry.slot;
    EXPECT_GE(entry.slot, 0);
    EXPECT_LT(entry.slot, textureSlotCount);
    ++reads[{entry.folder, entry.file}];
  }
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](auto& r) { return r.second == 2; }), 16);
  EXPECT_EQ(reads.size(), 198u);
}

TEST(AssetCatalogue, CubeGroupFillsTheSevenUploadedSlotsFromItsOwnFolderFirst) {
  // The cube run is the catalogue's final 21 entries.
  const auto cube = AssetCatalogue().last(21);
  const char* const files[] = {
      "structure_castle.bmp", "brickold2.bmp",        "grass3.bmp", "dirt1.bmp",
      "brickold3.bmp",        "item_whale_blade.bmp", "DSC3.bmp"};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(cube[k].slot, 1200 + k);
    EXPECT_STREQ(cube[k].folder, "bmp_cube");
    EXPECT_STREQ(cube[k].file, files[k]);
  }
  // 1203 + k skips three slots: k = 7 gives 1210, right after 1206, and k = 20 gives 1223.
  for (int k = 7; k < 21; ++k) {
    EXPECT_EQ(cube[k].slot, 1203 + k);
    EXPECT_STREQ(cube[k].folder, "bmp_unit");
  }
  EXPECT_STREQ(cube[20].file, "unit_pleidian.bmp");
}

// ".\\bmp_cross\\cross4.bmp" on Windows.
TEST(AssetCatalogue, PathsAreRelativeToTheStartDirectory) {
  const auto catalogue = AssetCatalogue();
  // Index 3 lies in the unit run, which starts at index 1 after the single cross entry.
  EXPECT_EQ(AssetPath(catalogue[0]), NativePath("./bmp_cross/cross4.bmp"));
  EXPECT_EQ(AssetPath(catalogue[3]), NativePath("./bmp_unit/unit_dog.bmp"));
  EXPECT_EQ(AssetPath(catalogue.back()), NativePath("./bmp_unit/unit_pleidian.bmp"));
}

TEST_F(AssetCatalogueTest, EveryCatalogueFileLandsInItsSlotAndNoOtherSlotIsTouched) {
  std::set<std::string> written;
  for (const AssetEntry& entry : AssetCatalogue()) {
    const std::string path = AssetPath(entry);
    if (!written.insert(path).second) continue;
    // Each file's width tells which file it was: 1 + its order among the distinct files.
    const int width = static_cast<int>(written.size());
    bmp_fixture::WriteFile(path, bmp_fixture::BitmapBytes({.width = width, .height = 1}));
  }
  LoadAssetBitmaps();
  std::map<std::string, int> widthOfPath;
  for (const AssetEntry& entry : AssetCatalogue()) {
    const TextureSlot* slot = FindTextureSlot(entry.slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->pixels, nullptr) << entry.file;
    const auto [it, fresh] = widthOfPath.emplace(AssetPath(entry), slot->width);
    EXPECT_EQ(it->second, slot->width) << entry.file;  // duplicates hold the same picture
  }
  std::set<int> widths;
  for (const auto& [path, width] : widthOfPath) widths.insert(width);
  // 198 different widths means no two distinct files ended up with the same picture.
  EXPECT_EQ(widths.size(), 198u);
  int filled = 0;
  // Slots outside the catalogue must keep channels 0, so exactly the 214 catalogue slots are
  // filled.
  for (int s = 0; s < textureSlotCount; ++s) filled += FindTextureSlot(s)->channels != 0;
  EXPECT_EQ(filled, 214);
}

TEST_F(AssetCatalogueTest, MissingAssetsLeaveSlotsEmptyAndCreateNoFile) {
  // Empty folders give every path its folder but no file, so a load that created missing files
  // would leave them here.
  for (const char* folder : kFolders) std::filesystem::create_directory(folder);
  for (int start = 0; start < 2; ++start) {  // a second start finds the same state
    LoadAssetBitmaps();
    for (int s = 0; s < textureSlotCount; ++s) {
      const TextureSlot* slot = FindTextureSlot(s);
      ASSERT_TRUE(slot->pixels == nullptr && slot->width == 0 && slot->height == 0 &&
                  slot->channels == 0)
          << s;
    }
    for (const char* folder : kFolders) EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
  }
  // Without the folders nothing is created either.
  for (const char* folder : kFolders) std::filesystem::remove(folder);
  LoadAssetBitmaps();
  // With the folders gone, loading must recreate none of them and nothing else in folder_.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(AssetCatalogueTest, ADuplicatedAssetFillsTwoSlotsWithSeparateCopies) {
  bmp_fixture::WriteFile("bmp_unit/unit_mage.bmp", bmp_fixture::BitmapBytes({}));
  LoadAssetBitmaps();
  // The two slots the test expects the catalogue to fill from bmp_unit/unit_mage.bmp, the only
  // file written.
  TextureSlot& first = worldState.textureSlots[849];
  TextureSlot& second = worldState.textureSlots[981];
  ASSERT_NE(first.pixels, nullptr);
  ASSERT_NE(second.pixels, nullptr);
  EXPECT_NE(first.pixels.get(), second.pixels.get());
  EXPECT_EQ(std::memcmp(first.pixels.get(), second.pixels.get(), 24), 0);
  first.pixels.reset();
  // 200 and 13 are the first and last of the 24 bytes a default 4 × 2 fixture bitmap reads into.
  // So the second copy is intact after the first is released.
  EXPECT_EQ(second.pixels[0], 200);  // still readable, still its own
  EXPECT_EQ(second.pixels[23], 13);
}

}  // namespace
