// item_record.h — one item template or instance of the world's item table.
//
// Templates sit at the index equal to their type code; instances are copies of a template.
// The reserved fields belong to the world operations and hold 0 in every default record.
#pragma once

#include <cstdint>

struct ItemRecord {
  std::uint8_t reserved0;
  std::uint8_t reserved1;
  std::uint16_t picture;  // texture slot of the picture; 0 marks an empty record
  std::int32_t typeCode;  // a template's own index, or an instance's template
  std::uint8_t reserved2;
  std::uint16_t reserved3;
  std::uint16_t reserved4;
  std::uint8_t reserved5;
  std::uint8_t reserved6;
  std::uint8_t flags[5];  // five yes/no values per type
  std::uint8_t wearSlot;  // 1 or 2 for weapons, 10 to 23 for armour pieces, 0 otherwise
  std::uint8_t reserved7;
  std::uint8_t isWeapon;
  std::uint8_t rating;
  std::uint8_t bonus;
  float instanceRating;  // rating as a float in instances, 0 in templates
  std::uint8_t reserved8[4];
  float factor;
  std::uint8_t reserved9[13];
  std::uint16_t reserved10;
  std::uint16_t worth;
  std::uint16_t reserved11[4];

  bool operator==(const ItemRecord&) const = default;
};
