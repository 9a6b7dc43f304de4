// asset_catalogue.cpp — the fixed list of asset bitmaps and the slot each one fills.
//
// Groups are read in this order, each in the order listed. Sixteen files appear twice and
// fill two slots, each with its own copy.
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "platform/path_join.h"
#include "platform/platform.h"
#include "world/asset_bitmaps.h"

namespace {

// Load order is this array's order, and ReadAssetFiles and LoadAssetBitmaps pair read bytes with
// slots by position in it, so both must walk this same array. Each entry is read and filled on its
// own, so when two entries name one file it is read twice. The group field is not read here; the
// cube group takes most of its files from bmp_unit, whose listing it shares with the unit group.
// Were two entries to name one slot, the later fill would replace the earlier. The 214 in the type
// must grow with every entry: more initializers than it do not compile.
constexpr std::array<AssetEntry, 214> kAssetCatalogue = {{
    // cross
    {AssetGroup::cross, "bmp_cross", "cross4.bmp", 1104},
    // unit
    {AssetGroup::unit, "bmp_unit", "unit_giant_rat.bmp", 801},
    {AssetGroup::unit, "bmp_unit", "unit_green_slime.bmp", 802},
    {AssetGroup::unit, "bmp_unit", "unit_dog.bmp", 803},
    {AssetGroup::unit, "bmp_unit", "unit_serpent.bmp", 805},
    {AssetGroup::unit, "bmp_unit", "unit_fungus.bmp", 806},
    {AssetGroup::unit, "bmp_unit", "unit_goblin.bmp", 810},
    {AssetGroup::unit, "bmp_unit", "unit_nabos.bmp", 811},
    {AssetGroup::unit, "bmp_unit", "unit_orc_b.bmp", 812},
    {AssetGroup::unit, "bmp_unit", "unit_beatle.bmp", 820},
    {AssetGroup::unit, "bmp_unit", "unit_gor_dog.bmp", 821},
    {AssetGroup::unit, "bmp_unit", "unit_giant_spider.bmp", 822},
    {AssetGroup::unit, "bmp_unit", "unit_serpent_fire.bmp", 823},
    {AssetGroup::unit, "bmp_unit", "unit_beatle_fire.bmp", 824},
    {AssetGroup::unit, "bmp_unit", "unit_drius.bmp", 829},
    {AssetGroup::unit, "bmp_unit", "unit_rust_monster.bmp", 830},
    {AssetGroup::unit, "bmp_unit", "unit_giant_worm.bmp", 831},
    {AssetGroup::unit, "bmp_unit", "unit_gelatinous_cube.bmp", 832},
    {AssetGroup::unit, "bmp_unit", "unit_polar_geer.bmp", 840},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton.bmp", 841},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_zombi_wounded.bmp", 842},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_zombi.bmp", 843},
    {AssetGroup::unit, "bmp_unit", "unit_mage.bmp", 849},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_sturdy.bmp", 852},
    {AssetGroup::unit, "bmp_unit", "unit_dwarf.bmp", 853},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_monster.bmp", 854},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_brave.bmp", 861},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_floating.bmp", 863},
    {AssetGroup::unit, "bmp_unit", "unit_minotor.bmp", 870},
    {AssetGroup::unit, "bmp_unit", "unit_floating_eye.bmp", 871},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_fire.bmp", 872},
    {AssetGroup::unit, "bmp_unit", "unit_mage_eye.bmp", 874},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_ogre.bmp", 875},
    {AssetGroup::unit, "bmp_unit", "unit_ogre.bmp", 876},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_armored.bmp", 878},
    {AssetGroup::unit, "bmp_unit", "unit_medusa.bmp", 881},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_warrior.bmp", 882},
    {AssetGroup::unit, "bmp_unit", "unit_mantis.bmp", 883},
    {AssetGroup::unit, "bmp_unit", "unit_squeletton_evil.bmp", 890},
    {AssetGroup::unit, "bmp_unit", "unit_lich.bmp", 902},
    {AssetGroup::unit, "bmp_unit", "unit_dragon.bmp", 903},
    {AssetGroup::unit, "bmp_unit", "unit_dragon_hydra.bmp", 904},
    {AssetGroup::unit, "bmp_unit", "unit_dragon_basilic.bmp", 906},
    {AssetGroup::unit, "bmp_unit", "unit_fire.bmp", 960},
    {AssetGroup::unit, "bmp_unit", "unit_fire_fire.bmp", 961},
    {AssetGroup::unit, "bmp_unit", "unit_fire_fire_fire.bmp", 962},
    {AssetGroup::unit, "bmp_unit", "unit_water.bmp", 963},
    {AssetGroup::unit, "bmp_unit", "unit_water_water.bmp", 964},
    {AssetGroup::unit, "bmp_unit", "unit_water_water_water.bmp", 965},
    {AssetGroup::unit, "bmp_unit", "unit_earth.bmp", 966},
    {AssetGroup::unit, "bmp_unit", "unit_earth_earth.bmp", 967},
    {AssetGroup::unit, "bmp_unit", "unit_earth_earth_earth.bmp", 968},
    {AssetGroup::unit, "bmp_unit", "unit_air.bmp", 969},
    {AssetGroup::unit, "bmp_unit", "unit_air_air.bmp", 970},
    {AssetGroup::unit, "bmp_unit", "unit_air_air_air.bmp", 971},
    {AssetGroup::unit, "bmp_unit", "unit_fighter.bmp", 980},
    {AssetGroup::unit, "bmp_unit", "unit_mage.bmp", 981},
    {AssetGroup::unit, "bmp_unit", "unit_cleric.bmp", 982},
    {AssetGroup::unit, "bmp_unit", "unit_bandit.bmp", 983},
    // land
    {AssetGroup::land, "bmp_land", "plain.bmp", 10},
    {AssetGroup::land, "bmp_land", "forest.bmp", 11},
    {AssetGroup::land, "bmp_land", "forest_fruit.bmp", 12},
    {AssetGroup::land, "bmp_land", "forest_gray.bmp", 13},
    {AssetGroup::land, "bmp_land", "water.bmp", 14},
    {AssetGroup::land, "bmp_land", "water_deep.bmp", 15},
    {AssetGroup::land, "bmp_land", "swamp_a.bmp", 16},
    {AssetGroup::land, "bmp_land", "desert_a.bmp", 17},
    {AssetGroup::land, "bmp_land", "hills_a.bmp", 18},
    {AssetGroup::land, "bmp_land", "mountain.bmp", 19},
    {AssetGroup::land, "bmp_land", "mountain_high_a.bmp", 20},
    {AssetGroup::land, "bmp_land", "forest_leaf.bmp", 21},
    {AssetGroup::land, "bmp_land", "road_b.bmp", 22},
    {AssetGroup::land, "bmp_land", "forest_b.bmp", 23},
    {AssetGroup::land, "bmp_land", "forest_c.bmp", 24},
    {AssetGroup::land, "bmp_land", "village_b.bmp", 180},
    {AssetGroup::land, "bmp_land", "village_b_yellow.bmp", 181},
    {AssetGroup::land, "bmp_land", "village_b_blue.bmp", 182},
    {AssetGroup::land, "bmp_land", "village_b_green.bmp", 183},
    {AssetGroup::land, "bmp_land", "village_b_red.bmp", 184},
    {AssetGroup::land, "bmp_land", "ruin_a.bmp", 188},
    {AssetGroup::land, "bmp_land", "castle_a.bmp", 189},
    {AssetGroup::land, "bmp_land", "grottus.bmp", 190},
    {AssetGroup::land, "bmp_land", "mine.bmp", 191},
    {AssetGroup::land, "bmp_land", "iron_mine.bmp", 192},
    {AssetGroup::land, "bmp_land", "forest_leaf.bmp", 193},
    {AssetGroup::land, "bmp_land", "well.bmp", 194},
    // dungeon
    {AssetGroup::dungeon, "bmp_dungeon", "wall.bmp", 111},
    {AssetGroup::dungeon, "bmp_dungeon", "floor_marble.bmp", 118},
    {AssetGroup::dungeon, "bmp_dungeon", "floor.bmp", 119},
    {AssetGroup::dungeon, "bmp_dungeon", "chest.bmp", 120},
    {AssetGroup::dungeon, "bmp_dungeon", "chest_open.bmp", 121},
    {AssetGroup::dungeon, "bmp_dungeon", "candelabrum.bmp", 122},
    {AssetGroup::dungeon, "bmp_dungeon", "candelabrum_extinct.bmp", 123},
    {AssetGroup::dungeon, "bmp_dungeon", "coffin.bmp", 124},
    {AssetGroup::dungeon, "bmp_dungeon", "coffin_open.bmp", 125},
    {AssetGroup::dungeon, "bmp_dungeon", "floor_bones.bmp", 126},
    {AssetGroup::dungeon, "bmp_dungeon", "floor_bones_cleaned.bmp", 127},
    {AssetGroup::dungeon, "bmp_dungeon", "door.bmp", 128},
    {AssetGroup::dungeon, "bmp_dungeon", "door_opened.bmp", 129},
    {AssetGroup::dungeon, "bmp_dungeon", "source.bmp", 130},
    {AssetGroup::dungeon, "bmp_dungeon", "source_complete.bmp", 131},
    {AssetGroup::dungeon, "bmp_dungeon", "spawn.bmp", 132},
    {AssetGroup::dungeon, "bmp_dungeon", "spawn_complete.bmp", 133},
    {AssetGroup::dungeon, "bmp_dungeon", "fountain.bmp", 134},
    {AssetGroup::dungeon, "bmp_dungeon", "fountain_drank.bmp", 135},
    {AssetGroup::dungeon, "bmp_dungeon", "stairsd.bmp", 136},
    {AssetGroup::dungeon, "bmp_dungeon", "stairsu.bmp", 137},
    {AssetGroup::dungeon, "bmp_dungeon", "circle.bmp", 140},
    {AssetGroup::dungeon, "bmp_dungeon", "circle_golden.bmp", 141},
    {AssetGroup::dungeon, "bmp_dungeon", "circle_aflamed.bmp", 142},
    {AssetGroup::dungeon, "bmp_dungeon", "altar.bmp", 144},
    {AssetGroup::dungeon, "bmp_dungeon", "altar_jeweled.bmp", 145},
    {AssetGroup::dungeon, "bmp_dungeon", "altar_dark.bmp", 146},
    {AssetGroup::dungeon, "bmp_dungeon", "trap.bmp", 148},
    {AssetGroup::dungeon, "bmp_dungeon", "trap_disabled.bmp", 149},
    {AssetGroup::dungeon, "bmp_dungeon", "torch.bmp", 152},
    {AssetGroup::dungeon, "bmp_dungeon", "torch_extinct.bmp", 153},
    {AssetGroup::dungeon, "bmp_dungeon", "geer_mecanism.bmp", 155},
    {AssetGroup::dungeon, "bmp_dungeon", "lever.bmp", 156},
    {AssetGroup::dungeon, "bmp_dungeon", "source.bmp", 160},
    {AssetGroup::dungeon, "bmp_dungeon", "source_red.bmp", 161},
    {AssetGroup::dungeon, "bmp_dungeon", "source_green.bmp", 162},
    {AssetGroup::dungeon, "bmp_dungeon", "source_blue.bmp", 163},
    {AssetGroup::dungeon, "bmp_dungeon", "source_yellow.bmp", 164},
    {AssetGroup::dungeon, "bmp_dungeon", "source_brown.bmp", 165},
    {AssetGroup::dungeon, "bmp_dungeon", "scrolls.bmp", 167},
    // structure
    {AssetGroup::structure, "bmp_structure", "hart.bmp", 390},
    {AssetGroup::structure, "bmp_structure", "structure_farm.bmp", 400},
    {AssetGroup::structure, "bmp_structure", "structure_merchant.bmp", 401},
    {AssetGroup::structure, "bmp_structure", "structure_quary.bmp", 402},
    {AssetGroup::structure, "bmp_structure", "structure_stable.bmp", 403},
    {AssetGroup::structure, "bmp_structure", "structure_tower.bmp", 404},
    {AssetGroup::structure, "bmp_structure", "structure_barrack.bmp", 405},
    {AssetGroup::structure, "bmp_structure", "structure_blacksmith.bmp", 406},
    {AssetGroup::structure, "bmp_structure", "structure_castle.bmp", 407},
    {AssetGroup::structure, "bmp_structure", "structure_church.bmp", 408},
    // item
    {AssetGroup::item, "bmp_item", "blank.bmp", 0},
    {AssetGroup::item, "bmp_item", "item_knife.bmp", 600},
    {AssetGroup::item, "bmp_item", "item_dagger.bmp", 601},
    {AssetGroup::item, "bmp_item", "item_short_sword.bmp", 602},
    {AssetGroup::item, "bmp_item", "item_gauche.bmp", 603},
    {AssetGroup::item, "bmp_item", "item_long_sword.bmp", 604},
    {AssetGroup::item, "bmp_item", "item_bastard_sword.bmp", 605},
    {AssetGroup::item, "bmp_item", "item_kopesh.bmp", 606},
    {AssetGroup::item, "bmp_item", "item_blade.bmp", 607},
    {AssetGroup::item, "bmp_item", "item_blade_ameliorated.bmp", 608},
    {AssetGroup::item, "bmp_item", "item_behead.bmp", 609},
    {AssetGroup::item, "bmp_item", "item_broad_sword.bmp", 610},
    {AssetGroup::item, "bmp_item", "item_horner.bmp", 611},
    {AssetGroup::item, "bmp_item", "item_glaive.bmp", 612},
    {AssetGroup::item, "bmp_item", "item_saber.bmp", 613},
    {AssetGroup::item, "bmp_item", "item_saber_ameliorated.bmp", 614},
    {AssetGroup::item, "bmp_item", "item_whale_blade.bmp", 615},
    {AssetGroup::item, "bmp_item", "item_whale_blade_ameliorated.bmp", 616},
    {AssetGroup::item, "bmp_item", "item_two_handed_sword.bmp", 617},
    {AssetGroup::item, "bmp_item", "item_two_bladed_sword.bmp", 618},
    {AssetGroup::item, "bmp_item", "item_two_bladed_sword_ameliorated.bmp", 619},
    {AssetGroup::item, "bmp_item", "item_bag.bmp", 3000},
    {AssetGroup::item, "bmp_item", "item_blue_bag.bmp", 3001},
    {AssetGroup::item, "bmp_item", "item_maul.bmp", 630},
    {AssetGroup::item, "bmp_item", "item_morningstar.bmp", 631},
    {AssetGroup::item, "bmp_item", "item_mace.bmp", 632},
    {AssetGroup::item, "bmp_item", "item_war_mace.bmp", 633},
    {AssetGroup::item, "bmp_item", "item_staff.bmp", 640},
    {AssetGroup::item, "bmp_item", "item_rod.bmp", 641},
    {AssetGroup::item, "bmp_item", "item_wand.bmp", 642},
    {AssetGroup::item, "bmp_item", "item_hand_axe.bmp", 650},
    {AssetGroup::item, "bmp_item", "item_axe.bmp", 651},
    {AssetGroup::item, "bmp_item", "item_battle_axe.bmp", 652},
    {AssetGroup::item, "bmp_item", "item_iron_battle_axe.bmp", 653},
    {AssetGroup::item, "bmp_item", "item_iron_ordered_battle_axe.bmp", 654},
    {AssetGroup::item, "bmp_item", "item_iron_rubioux_battle_axe.bmp", 655},
    {AssetGroup::item, "bmp_item", "item_potion_red.bmp", 680},
    {AssetGroup::item, "bmp_item", "item_potion_green.bmp", 681},
    {AssetGroup::item, "bmp_item", "item_potion_blue.bmp", 682},
    {AssetGroup::item, "bmp_item", "item_potion_yellow.bmp", 683},
    {AssetGroup::item, "bmp_item", "item_potion_white.bmp", 684},
    {AssetGroup::item, "bmp_item", "item_blue_robe.bmp", 730},
    {AssetGroup::item, "bmp_item", "item_red_robe.bmp", 731},
    {AssetGroup::item, "bmp_item", "item_gray_robe.bmp", 732},
    {AssetGroup::item, "bmp_item", "item_leather_armor.bmp", 740},
    {AssetGroup::item, "bmp_item", "item_studded_leather_armor.bmp", 741},
    {AssetGroup::item, "bmp_item", "item_chain_mail.bmp", 742},
    {AssetGroup::item, "bmp_item", "item_scale_armor_b.bmp", 743},
    {AssetGroup::item, "bmp_item", "item_plate_armor.bmp", 744},
    {AssetGroup::item, "bmp_item", "item_full_plate_armor.bmp", 745},
    {AssetGroup::item, "bmp_item", "item_magic_armor.bmp", 746},
    {AssetGroup::item, "bmp_item", "socket.bmp", 780},
    {AssetGroup::item, "bmp_item", "alleviated_corner1.bmp", 785},
    {AssetGroup::item, "bmp_item", "alleviated_corner2.bmp", 786},
    {AssetGroup::item, "bmp_item", "alleviated_corner3.bmp", 787},
    {AssetGroup::item, "bmp_item", "alleviated_corner4.bmp", 788},
    // screen
    {AssetGroup::screen, "bmp_scr", "intro1.bmp", 1000},
    // cube
    {AssetGroup::cube, "bmp_cube", "structure_castle.bmp", 1200},
    {AssetGroup::cube, "bmp_cube", "brickold2.bmp", 1201},
    {AssetGroup::cube, "bmp_cube", "grass3.bmp", 1202},
    {AssetGroup::cube, "bmp_cube", "dirt1.bmp", 1203},
    {AssetGroup::cube, "bmp_cube", "brickold3.bmp", 1204},
    {AssetGroup::cube, "bmp_cube", "item_whale_blade.bmp", 1205},
    {AssetGroup::cube, "bmp_cube", "DSC3.bmp", 1206},
    {AssetGroup::cube, "bmp_unit", "unit_green_slime.bmp", 1210},
    {AssetGroup::cube, "bmp_unit", "unit_nabos.bmp", 1211},
    {AssetGroup::cube, "bmp_unit", "unit_serpent.bmp", 1212},
    {AssetGroup::cube, "bmp_unit", "unit_giant_spider.bmp", 1213},
    {AssetGroup::cube, "bmp_unit", "unit_serpent_fire.bmp", 1214},
    {AssetGroup::cube, "bmp_unit", "unit_giant_worm.bmp", 1215},
    {AssetGroup::cube, "bmp_unit", "unit_floating_eye.bmp", 1216},
    {AssetGroup::cube, "bmp_unit", "unit_gelatinous_cube.bmp", 1217},
    {AssetGroup::cube, "bmp_unit", "unit_ogre.bmp", 1218},
    {AssetGroup::cube, "bmp_unit", "unit_mage_eye.bmp", 1219},
    {AssetGroup::cube, "bmp_unit", "unit_minotor.bmp", 1220},
    {AssetGroup::cube, "bmp_unit", "unit_mantis.bmp", 1221},
    {AssetGroup::cube, "bmp_unit", "unit_dragon_hydra.bmp", 1222},
    {AssetGroup::cube, "bmp_unit", "unit_pleidian.bmp", 1223},
}};

}  // namespace

// Hands out a view over the namespace-scope array, so the span stays valid for the whole run and
// its size is always the array's 214.
std::span<const AssetEntry> AssetCatalogue() {
  return kAssetCatalogue;
}

// Built in two joins from ".", so the path is relative and resolves against the process's current
// directory when opened; ReadAssetFiles lists folders in the same "./folder" form, so a listing
// and an open look in the same place.
std::string AssetPath(const AssetEntry& entry) {
  return platform::JoinedPath(platform::JoinedPath(".", entry.folder), entry.file);
}

// Works in two passes: one listing per distinct folder, then one bounded read per catalogue entry
// whose lowered name its folder's listing held. With the eight folders the catalogue names, that
// is eight listings for 214 entries, however many of the files exist.
AssetFiles ReadAssetFiles() {
  // Each folder is listed once and only the files it holds are opened: a folder that is not
  // there (most folders a user browses have none) costs one call instead of one per file, and
  // on a network share every call is a round trip. Names match ignoring case, as they open on
  // Windows; the open itself decides.
  std::map<std::string, std::set<std::string>> present;
  // Takes its argument by value and returns the lowered copy; the cast to unsigned char keeps
  // std::tolower defined for bytes above 127, which a plain char may hold as negative values.
  const auto lower = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  };
  // The first pass walks the catalogue rather than a folder list, so a folder is listed exactly
  // when some entry names it.
  for (const AssetEntry& entry : kAssetCatalogue) {
    // try_emplace puts an empty set in place before the folder is read and reports false for a
    // folder already met, such as bmp_unit again at the cube group, so no folder is listed twice.
    // The key is the folder's text as a std::string, not its pointer, so equal names share one
    // set.
    const auto placed = present.try_emplace(entry.folder);
    if (!placed.second) continue;
    // A folder whose listing reports no names keeps this empty set, so none of its entries is
    // opened in the second pass.
    std::set<std::string>& names = placed.first->second;
    const std::string folder = platform::JoinedPath(".", entry.folder);
    // Each reported name goes in lowered; the callback captures the set by reference, so the
    // inserts land in the map's own set and not in a copy.
    platform::ListFolderEntries(folder.c_str(), [&](const platform::FolderEntry& found) {
      names.insert(lower(found.name));
      return true;
    });
  }
  AssetFiles files;
  // One optional per catalogue entry, each starting as std::nullopt, so index i answers for
  // kAssetCatalogue[i] and an entry not read stays empty.
  files.bytes.resize(kAssetCatalogue.size());
  for (std::size_t i = 0; i < kAssetCatalogue.size(); ++i) {
    const AssetEntry& entry = kAssetCatalogue[i];
    // operator[] finds the set the first pass made for every folder, so it adds nothing here. Both
    // sides are lowered: a listed dsc3.bmp matches the entry DSC3.bmp. The read below still uses
    // the catalogue's spelling, so on a case-sensitive file system such a match can fail to open
    // and leave the entry empty.
    if (!present[entry.folder].contains(lower(entry.file))) continue;
    std::vector<std::uint8_t> bytes;
    // Only an ok result keeps the bytes, read with the 256 MiB bound of kMaxBitmapFileBytes; with
    // any other result the local vector is dropped and the entry stays std::nullopt, whatever the
    // call left in it.
    if (platform::ReadRegularFile(AssetPath(entry).c_str(), kMaxBitmapFileBytes, bytes) ==
        platform::FileReadResult::ok) {
      // Moved rather than copied, so the bytes read once are held once per entry; a file named by
      // two entries is still held twice, once for each.
      files.bytes[i] = std::move(bytes);
    }
  }
  // Nothing in this function writes worldState; the result carries everything LoadAssetBitmaps
  // needs to fill the slots later.
  return files;
}

// Walks entries in catalogue order, so slots fill in load order. The bound on both sizes means an
// AssetFiles shorter than the catalogue, such as a default-constructed one with no bytes, fills
// only the slots it covers instead of indexing past its end.
void LoadAssetBitmaps(const AssetFiles& files) {
  // A file that is missing or malformed leaves its slot empty; the rest still load.
  for (std::size_t i = 0; i < kAssetCatalogue.size() && i < files.bytes.size(); ++i) {
    // PutBitmapIntoSlot's result is dropped: a failing file leaves its slot as that call leaves
    // it, which by its contract may be a size with no pixels, and the loop goes on. An entry
    // without bytes never touches its slot, so whatever the slot held before stays.
    if (files.bytes[i]) PutBitmapIntoSlot(*files.bytes[i], kAssetCatalogue[i].slot);
  }
}

// Reads and fills in one call on the calling thread, so that thread waits through every folder
// listing and file read before any slot is filled.
void LoadAssetBitmaps() {
  LoadAssetBitmaps(ReadAssetFiles());
}
