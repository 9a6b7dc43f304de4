/*
 * Checks the item table that FillDefaultItems writes into a zeroed table, reading records by type
 * code through Item. Weapon and other templates are compared as whole records. Armour sets are
 * checked by the fields their pieces share and the wear slot each piece has. A last test adds
 * PlaceStartingItems and checks which slots hold a picture.
 */
#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "world/default_items.h"
#include "world/world_state.h"

namespace {

class DefaultItemsTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // The table has to start zeroed, because the tests treat a zero picture as an unused slot that
    // must equal a default-constructed record.
    worldState.items = AllocateZeroedTable<ItemRecord>(itemCapacity);
    FillDefaultItems();
  }

  const ItemRecord& Item(int index) { return worldState.items[index]; }
};

TEST_F(DefaultItemsTest, WeaponAndOtherTypesCarryTheirTableValues) {
  struct Case {
    int key, picture;
    std::uint8_t flags[5];
    int wearSlot, isWeapon, rating, bonus;
    float factor;
    int worth;
  };
  const Case cases[] = {
      {6110, 600, {1, 0, 1, 1, 1}, 2, 1, 1, 0, 0.0f, 50},
      {6113, 603, {0, 1, 0, 0, 0}, 2, 1, 3, 1, 0.2f, 400},
      {6126, 616, {1, 0, 0, 0, 1}, 1, 1, 9, 2, 3.3f, 10000},
      {6129, 619, {1, 0, 0, 0, 1}, 1, 1, 12, 0, 3.2f, 28000},
      {6203, 633, {0, 1, 0, 0, 0}, 1, 1, 8, 0, 0.0f, 3000},
      {6319, 655, {0, 0, 0, 1, 0}, 1, 1, 12, 0, 2.8f, 32000},  // the axes swap pictures
      {6320, 654, {0, 0, 0, 1, 0}, 1, 1, 14, 0, 4.0f, 60000},
      {7000, 3000, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0.0f, 30},
      {7100, 682, {0, 0, 0, 0, 0}, 0, 0, 200, 0, 0.0f, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Building on a value-initialised record makes the whole-record comparison also require every
    // field a case leaves out, such as instanceRating, to be zero.
    ItemRecord want{};
    want.picture = static_cast<std::uint16_t>(c.picture);
    want.typeCode = c.key;
    for (int f = 0; f < 5; ++f) want.flags[f] = c.flags[f];
    want.wearSlot = static_cast<std::uint8_t>(c.wearSlot);
    want.isWeapon = static_cast<std::uint8_t>(c.isWeapon);
    want.rating = static_cast<std::uint8_t>(c.rating);
    want.bonus = static_cast<std::uint8_t>(c.bonus);
    want.factor = c.factor;
    want.worth = static_cast<std::uint16_t>(c.worth);
    EXPECT_TRUE(Item(c.key) == want);
  }
}

TEST_F(DefaultItemsTest, ArmourSetsHaveFourteenPiecesWornInSlotsTenToTwentyThree) {
  struct Set {
    int base, picture;
    float factor;
    int worth;
  };
  const Set sets[] = {{8100, 730, 0.1f, 30},  {8130, 740, 0.2f, 70},  {8170, 741, 0.3f, 120},
                      {8200, 742, 0.4f, 160}, {8220, 743, 0.5f, 210}, {8250, 744, 0.6f, 280},
                      {8280, 745, 0.7f, 350}, {8320, 746, 0.9f, 600}};
  for (const Set& set : sets) {
    for (int k = 0; k < 14; ++k) {
      const ItemRecord& piece = Item(set.base + k);
      SCOPED_TRACE(set.base + k);
      EXPECT_EQ(piece.typeCode, set.base + k);
      EXPECT_EQ(piece.wearSlot, 10 + k);
      EXPECT_EQ(piece.picture, set.picture);
      EXPECT_EQ(piece.factor, set.factor);
      EXPECT_EQ(piece.worth, set.worth);
      for (std::uint8_t flag : piece.flags) EXPECT_EQ(flag, 1);
      EXPECT_EQ(piece.isWeapon + piece.rating + piece.bonus, 0);
    }
    // The slot after the fourteenth piece has no picture, so each set ends at base + 13.
    EXPECT_EQ(Item(set.base + 14).picture, 0);
  }
  // 8333 is 8320 + 13, the last piece of the last set, so it sits in slot 10 + 13 = 23.
  EXPECT_EQ(Item(8333).wearSlot, 23);
  EXPECT_EQ(Item(8333).factor, 0.9f);
}

TEST_F(DefaultItemsTest, ExactlyTheDefaultsAndStartingInstancesHavePictures) {
  PlaceStartingItems();
  int templates = 0;
  for (int i = 0; i < 10000; ++i) {
    const ItemRecord& item = Item(i);
    if (item.picture == 0) {
      EXPECT_TRUE(item == ItemRecord{}) << i;
      continue;
    }
    // Slots 9000 to 9003 hold starting instances with other type codes and nonzero ratings, so
    // they are kept out of the template count.
    if (i >= 9000 && i <= 9003) continue;
    ++templates;
    EXPECT_EQ(item.typeCode, i);
    EXPECT_EQ(item.instanceRating, 0.0f) << i;
  }
  EXPECT_EQ(templates, 143);
  EXPECT_TRUE(Item(0) == ItemRecord{});

  // Slot 10000 must equal template 6110 in every field except instanceRating, which is 1.
  ItemRecord carried = Item(6110);
  carried.instanceRating = 1.0f;
  EXPECT_TRUE(Item(10000) == carried);
  const int typeCodes[] = {6110, 6111, 6200, 6316};
  const float ratings[] = {1.0f, 2.0f, 3.0f, 2.0f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Item(9000 + k).typeCode, typeCodes[k]);
    EXPECT_EQ(Item(9000 + k).instanceRating, ratings[k]);
  }
  // The slots after 10000 up to 10059 must stay without a picture.
  for (int i = 10001; i < 10060; ++i) EXPECT_EQ(Item(i).picture, 0) << i;
}

}  // namespace
