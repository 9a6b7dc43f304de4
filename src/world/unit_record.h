// unit_record.h — one unit of the world: where it stands, what it was ordered to do.
//
// Only the fields whose role is known are carried; the world operations that would add the
// rest of a unit's game state do not exist in the launcher. All zero at start.
#pragma once

#include <cstdint>

struct UnitRecord {
  std::uint8_t inUse;  // 1 while the record holds a unit
  std::int32_t unitId;
  std::int32_t owner;  // the side the unit belongs to
  std::uint16_t cellX, cellY, cellLevel;
  std::uint16_t orderX, orderY;     // the cell the unit was ordered to reach
  std::uint16_t nextX, nextY;       // the next cell of its path
  std::int16_t followUnit;          // 0 for none
  std::uint16_t orderKind;          // 0 none, 1 go to (orderX, orderY), 2 follow followUnit
  float offsetX, offsetY, offsetZ;  // position inside the cell, 0.5 is its centre
  float lastOffsetX, lastOffsetY, lastOffsetZ;
  std::uint16_t picture;  // texture slot of the unit's picture
  std::uint16_t kind;     // 0 means none
  std::uint16_t nameParts[3];
  float health, healthMax;
  float stridePhase;

  bool operator==(const UnitRecord&) const = default;
};
