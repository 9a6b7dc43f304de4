// default_items.cpp — the default item records, generated from two data tables.
#include "world/default_items.h"

#include <array>

#include "world/world_state.h"

namespace {

// One row of the weapon and other-item table; FillDefaultItems copies each field into the
// ItemRecord of the same name, and key serves both as the record's typeCode and as the index it is
// written to.
struct ItemType {
  std::int32_t key;
  std::uint16_t picture;
  std::array<std::uint8_t, 5> flags;
  std::uint8_t wearSlot;
  std::uint8_t isWeapon;
  std::uint8_t rating;
  std::uint8_t bonus;
  float factor;
  std::uint16_t worth;
};

// Blades 6110–6129, maces 6200–6203, axes 6316–6320 (the last two swap pictures), a bag and
// a potion.
constexpr std::array<ItemType, 31> kItemTypes = {{
    {6110, 600, {1, 0, 1, 1, 1}, 2, 1, 1, 0, 0.0f, 50},
    {6111, 601, {1, 1, 0, 0, 0}, 1, 1, 2, 0, 0.0f, 180},
    {6112, 602, {1, 0, 0, 0, 1}, 1, 1, 3, 0, 0.0f, 300},
    {6113, 603, {0, 1, 0, 0, 0}, 2, 1, 3, 1, 0.2f, 400},
    {6114, 604, {1, 0, 0, 0, 0}, 1, 1, 4, 0, 0.0f, 430},
    {6115, 605, {1, 0, 0, 0, 0}, 1, 1, 5, 0, 0.0f, 560},
    {6116, 606, {1, 1, 0, 0, 1}, 2, 1, 5, 1, 0.0f, 700},
    {6117, 607, {0, 1, 0, 0, 0}, 1, 1, 6, 0, 1.0f, 1000},
    {6118, 608, {0, 1, 0, 0, 1}, 1, 1, 6, 1, 2.8f, 2000},
    {6119, 609, {0, 1, 0, 0, 1}, 1, 1, 7, 0, 0.0f, 3000},
    {6120, 610, {1, 0, 0, 0, 0}, 1, 1, 6, 1, 0.0f, 700},
    {6121, 611, {0, 1, 0, 0, 1}, 2, 1, 8, 0, 0.0f, 2300},
    {6122, 612, {1, 0, 0, 0, 0}, 1, 1, 8, 1, 0.0f, 980},
    {6123, 613, {1, 0, 0, 0, 0}, 1, 1, 8, 2, 2.0f, 1300},
    {6124, 614, {1, 0, 0, 0, 1}, 1, 1, 8, 3, 4.0f, 2900},
    {6125, 615, {1, 0, 0, 0, 1}, 1, 1, 9, 0, 1.5f, 5000},
    {6126, 616, {1, 0, 0, 0, 1}, 1, 1, 9, 2, 3.3f, 10000},
    {6127, 617, {1, 0, 0, 0, 0}, 1, 1, 10, 0, 0.0f, 1200},
    {6128, 618, {1, 0, 0, 0, 1}, 1, 1, 11, 0, 0.0f, 6000},
    {6129, 619, {1, 0, 0, 0, 1}, 1, 1, 12, 0, 3.2f, 28000},
    {6200, 630, {0, 1, 0, 0, 0}, 1, 1, 3, 0, 0.0f, 300},
    {6201, 631, {0, 1, 0, 0, 0}, 1, 1, 5, 1, 0.0f, 600},
    {6202, 632, {0, 1, 0, 0, 0}, 1, 1, 8, 0, 0.0f, 3000},
    {6203, 633, {0, 1, 0, 0, 0}, 1, 1, 8, 0, 0.0f, 3000},
    {6316, 650, {0, 0, 0, 1, 0}, 2, 1, 2, 0, 0.0f, 180},
    {6317, 651, {0, 0, 0, 1, 0}, 1, 1, 3, 0, 0.0f, 380},
    {6318, 652, {0, 0, 0, 1, 0}, 1, 1, 8, 0, 0.0f, 4000},
    {6319, 655, {0, 0, 0, 1, 0}, 1, 1, 12, 0, 2.8f, 32000},
    {6320, 654, {0, 0, 0, 1, 0}, 1, 1, 14, 0, 4.0f, 60000},
    {7000, 3000, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0.0f, 30},
    {7100, 682, {0, 0, 0, 0, 0}, 0, 0, 200, 0, 0.0f, 50},
}};

// One armour set that expands to fourteen consecutive records, base to base + 13, all sharing
// picture, factor and worth. For example, 8100 fills 8100 to 8113. The bases below are at least 20
// apart, so no two sets overlap.
struct ArmourSet {
  std::int32_t base;  // key of the set's first piece
  std::uint16_t picture;
  float factor;
  std::uint16_t worth;
};

// Robe, leather, studded leather, chain, scale, plate, full plate, magic.
constexpr std::array<ArmourSet, 8> kArmourSets = {{
    {8100, 730, 0.1f, 30},
    {8130, 740, 0.2f, 70},
    {8170, 741, 0.3f, 120},
    {8200, 742, 0.4f, 160},
    {8220, 743, 0.5f, 210},
    {8250, 744, 0.6f, 280},
    {8280, 745, 0.7f, 350},
    {8320, 746, 0.9f, 600},
}};

// Piece k of a set is worn in slot 10 + k: suit, hat, cape, georget, scaling, torso, greeves,
// bracers, ring, gloves, shield, sleeves, circlet, boots.
constexpr int kArmourPieces = 14;
// Piece 0 is worn in slot 10 and piece 13 in slot 23, which matches the 10 to 23 armour range that
// ItemRecord documents.
constexpr std::uint8_t kFirstArmourWearSlot = 10;

// Where unit 0's carrying places begin.
constexpr std::int32_t kFirstCarriedItem = 10000;

}  // namespace

// Every record is built from a value-initialised ItemRecord, so fields the tables do not set,
// including every reserved field and instanceRating, stay zero. The keys run from 6110 to 7100 and
// from 8100 to 8333 without repeats, so no write overwrites another, and the highest index lies
// far below itemCapacity.
void FillDefaultItems() {
  ItemRecord* items = worldState.items.get();
  items[0] = ItemRecord{};
  for (const ItemType& type : kItemTypes) {
    ItemRecord record{};
    record.picture = type.picture;
    record.typeCode = type.key;
    // The flags are copied one element at a time because the source is a std::array and the
    // destination is a plain C array of the same length.
    for (std::size_t f = 0; f < type.flags.size(); ++f) record.flags[f] = type.flags[f];
    record.wearSlot = type.wearSlot;
    record.isWeapon = type.isWeapon;
    record.rating = type.rating;
    record.bonus = type.bonus;
    record.factor = type.factor;
    record.worth = type.worth;
    items[type.key] = record;
  }
  // Armour pieces get all five flags set to 1, while isWeapon, rating and bonus keep the zero from
  // value-initialisation.
  for (const ArmourSet& set : kArmourSets) {
    for (int k = 0; k < kArmourPieces; ++k) {
      ItemRecord record{};
      record.picture = set.picture;
      record.typeCode = set.base + k;
      for (std::uint8_t& flag : record.flags) flag = 1;
      // For example, with k = 13 the slot is 10 + 13 = 23, which still fits in the uint8_t field.
      record.wearSlot = static_cast<std::uint8_t>(kFirstArmourWearSlot + k);
      record.factor = set.factor;
      record.worth = set.worth;
      items[set.base + k] = record;
    }
  }
}

// The whole record is copied, typeCode included, so an instance keeps its template's type code.
// For example, copying template 6110 (rating 1) gives instanceRating 1.0f. The template must
// already be filled, or the copy is of a zeroed record.
void InstantiateItem(std::int32_t destination, std::int32_t templateIndex) {
  ItemRecord* items = worldState.items.get();
  items[destination] = items[templateIndex];
  items[destination].instanceRating = static_cast<float>(items[destination].rating);
}

// Must run after FillDefaultItems. Two instances are made of the first blade (6110), and one each
// of the second blade, the first mace and the first axe.
void PlaceStartingItems() {
  InstantiateItem(kFirstCarriedItem, 6110);
  InstantiateItem(9000, 6110);
  InstantiateItem(9001, 6111);
  InstantiateItem(9002, 6200);
  InstantiateItem(9003, 6316);
}
